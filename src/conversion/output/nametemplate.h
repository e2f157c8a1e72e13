#pragma once

// The file-name template: what a row's outputs are named after, between
// the output folder and the extension. Fields in braces stand for what is
// known of the output; a '/' makes folders under the output folder:
//   {name}                              film.mp3, as without a template
//   {artist}/{album}/{n} {title}        Ann Artist/Best Of/07 My Film.mp3
//   {name} - {chapter} {chapter_title}  film - 01 Intro.mp3 (one file per chapter)
//
// Fields: {name} the video's name without its extension and {folder} the
// name of its folder, both with their bytes as the file system holds them
// (system/filenames.h); {title}, {artist}, {album} and {date} from the
// video's tags; {track} and {lang}, the number and language of the output's
// sound track; {chapter} and {chapter_title}, the number and title of its
// chapter; {n}, the row's number. A field that is not known comes out empty.
//
// Expanding it, in this order:
// - Text that comes from tags (the titles, the language) is made fit for a
//   name: a '/', a control character and a character that a FAT memory
//   stick refuses (\ : * ? " < > |) become '_', and so does a '.' or '-'
//   that begins it, so that no tag hides a file or passes for an option.
// - An empty field between brackets takes them with it ("{name} ({lang})"
//   without a language is "film"); then an empty field takes the text that
//   joins it to the field before it with it ("{artist} - {title}" without
//   a title is "Ann Artist"), or, as the first field of its part, the text
//   that joins it to the next one (without an artist, "My Film").
// - Each part (what lies between two slashes) loses the blanks at its ends,
//   never those of the video's or its folder's name. A part whose fields all
//   came out empty is empty, and so is one that is "." or "..": an empty
//   folder is left out, an empty file name is the video's name.
// - Each part is cut to the folder's limit of bytes (the file name by the
//   same-name rule, OutputNames, which keeps room for what follows it).
//
// A template that could lead outside the output folder (one that starts
// with '/' or has a part "." or ".."), names a field that does not exist, or
// has a brace without its pair cannot be used: NameTemplateProblem says why,
// the windows and the command line refuse it, and a batch given one names
// its outputs as "{name}" does.

#include "conversion/encoder/encodersettings.h"

#include <QString>
#include <QStringList>

// The template that names every output as without one.
inline QString DefaultNameTemplate()
{
    return QStringLiteral("{name}");
}

// What the fields stand for, for one output; empty where not known.
struct NameFields
{
    QString name;   // the video's name without its extension, its bytes kept
    QString folder; // the name of the video's folder, its bytes kept
    QString title;  // the video's tags
    QString artist;
    QString album;
    QString date;
    QString track;        // the number of the output's sound track among the video's, from 1
    QString lang;         // that track's language
    QString chapter;      // the number of the output's chapter, ChapterNumberText
    QString chapterTitle; // that chapter's title
    QString number;       // the row's number, RowNumberText
};

// The fields that come from the video's path alone: {name} and {folder}.
NameFields NameFieldsOf(const QString &sourcePath);

// Why the template cannot be used, in the interface language; empty when it
// can. An empty template is "{name}".
QString NameTemplateProblem(const QString &nameTemplate);

// Whether a usable template has the field ("title", "chapter", "n", ...).
bool NameTemplateHas(const QString &nameTemplate, const QString &field);
// Whether it has a field of the video's tags: {title}, {artist}, {album} or
// {date}, which ffprobe is asked for.
bool NameTemplateUsesTags(const QString &nameTemplate);

// The template the outputs of a row are named by: the settings' own where it
// can be used, else "{name}". Split into chapters (chaptered), the plain
// "{name}" is "{name} - {chapter} {chapter_title}", and any other without
// {chapter} gets " - {chapter}" at its end, so that no two chapters of a
// video take one name.
QString NameTemplateOf(const EncoderSettings &settings, bool chaptered = false);

// Whether the template is "{name}" alone: the outputs are named as without
// a template, and nothing of it applies.
bool IsPlainNameTemplate(const QString &nameTemplate);

// Whether a row's source is asked for more than its streams before its
// outputs are named: for the tags its template names, and for its chapters
// where it is to be split.
bool NeedsDescription(const EncoderSettings &settings);

// A template expanded: the folders it makes under the output folder, in
// order, and the output's name without its extension.
struct ExpandedName
{
    QStringList folders;
    QString name;
    bool shortened = false; // a folder's name was cut to nameLimit
};

// The template expanded for one output (see above); folders are cut to
// nameLimit bytes. An unusable template expands as "{name}".
ExpandedName ExpandNameTemplate(const QString &nameTemplate, const NameFields &fields, int nameLimit);

// The row's number for {n}: number, zero-padded to as many digits as count has
// ("007" of 120). A chapter's for {chapter}: likewise, and at least two digits
// ("01" of 3), as the tracks of an album are numbered.
QString RowNumberText(int number, int count);
QString ChapterNumberText(int number, int count);

// A text of the video's, made fit for a file name as the tags are (see above).
QString NameFitText(const QString &text);

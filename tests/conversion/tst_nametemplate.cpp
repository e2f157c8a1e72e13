/*
 * Pins down how an output's folders and name come from a template such as "{artist}/{title}".
 * Slashes in the template make folders, an empty field takes its joining text along, and text from
 * tags is cleaned, while the video's own name and folder keep their characters. A template that
 * cannot be used behaves like "{name}", a rule that the tests of expansion, settings and chapters
 * share. The later tests turn to the settings: which template applies, whether the video must be
 * asked for its description first, and how numbers are padded so that names sort in order.
 */
#include "common/filenames.h"
#include "conversion/output/nametemplate.h"
#include "system/filenames.h"
#include "testsupport.h"

#include <QMap>

// The file-name template expanded from the fields alone; no file is looked
// at and no process started.
class TestNameTemplate : public QObject
{
    Q_OBJECT

    // A film with every field known; each row changes some ("title=").
    static NameFields filmFields(const QStringList &changes)
    {
        // The keys are spelt as in the templates, so a row's change and its template use the same
        // word. Numbers are text that is already padded, "07" or "01"; expansion is expected to
        // insert them as they are.
        QMap<QString, QString> values{
            {QStringLiteral("name"), QStringLiteral("film")},
            {QStringLiteral("folder"), QStringLiteral("Videos")},
            {QStringLiteral("title"), QStringLiteral("My Film")},
            {QStringLiteral("artist"), QStringLiteral("Ann Artist")},
            {QStringLiteral("album"), QStringLiteral("Best Of")},
            {QStringLiteral("date"), QStringLiteral("2021")},
            {QStringLiteral("track"), QStringLiteral("2")},
            {QStringLiteral("lang"), QStringLiteral("deu")},
            {QStringLiteral("chapter"), QStringLiteral("01")},
            {QStringLiteral("chapter_title"), QStringLiteral("Intro")},
            {QStringLiteral("n"), QStringLiteral("07")},
        };
        // Splits at the first equals sign, so a value may contain more of them, and "title=" makes
        // the field empty, which means not known. A misspelt key is stored but never read: the row
        // would then run with the unchanged film.
        for (const QString &change : changes) {
            const qsizetype eq = change.indexOf(QLatin1Char('='));
            values.insert(change.left(eq), change.mid(eq + 1));
        }
        // A new field has to be added both to the map above and here; value() returns an empty
        // string for a key that the map lacks.
        NameFields fields;
        fields.name = values.value(QStringLiteral("name"));
        fields.folder = values.value(QStringLiteral("folder"));
        fields.title = values.value(QStringLiteral("title"));
        fields.artist = values.value(QStringLiteral("artist"));
        fields.album = values.value(QStringLiteral("album"));
        fields.date = values.value(QStringLiteral("date"));
        fields.track = values.value(QStringLiteral("track"));
        fields.lang = values.value(QStringLiteral("lang"));
        fields.chapter = values.value(QStringLiteral("chapter"));
        fields.chapterTitle = values.value(QStringLiteral("chapter_title"));
        fields.number = values.value(QStringLiteral("n"));
        return fields;
    }

    // Flattens the result so that one string shows folders and name; without folders there is no
    // slash in front. The shortened flag is dropped here, and longFolders checks it instead. The
    // default limit of 255 is counted in bytes.
    static QString expanded(const QString &nameTemplate, const NameFields &fields, int limit = 255)
    {
        const ExpandedName name = ExpandNameTemplate(nameTemplate, fields, limit);
        return (name.folders + QStringList{name.name}).join(QLatin1Char('/'));
    }

private slots:
    void expansion_data()
    {
        // Since the changes are split at semicolons, no field value in a row can contain one.
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QString>("changes"); // of the film's fields, split by ';'
        QTest::addColumn<QString>("name");    // folders and name, joined by '/'
        const QString none;

        QTest::newRow("the video's name") << "{name}" << none << "film";
        QTest::newRow("every field") << "{folder}/{artist}/{album}/{n} {title} {date} {track} {lang} {chapter} "
                                        "{chapter_title}"
                                     << none << "Videos/Ann Artist/Best Of/07 My Film 2021 2 deu 01 Intro";
        QTest::newRow("a folder of text") << "Audio/{name}" << none << "Audio/film";
        // The empty part is dropped instead of becoming a folder without a name.
        QTest::newRow("an empty part between slashes") << "{artist}//{title}" << none << "Ann Artist/My Film";
        // The last part names the file, and an empty one cannot, so the video's name steps in
        // while the folder stays.
        QTest::newRow("a slash at the end: the video's name") << "{artist}/" << none << "Ann Artist/film";

        // Fields that are not known.
        QTest::newRow("no artist: no folder") << "{artist}/{title}"
                                              << "artist="
                                              << "My Film";
        // An empty folder part disappears, but an empty name part is replaced, since a file has to
        // be called something.
        QTest::newRow("no title: the video's name") << "{artist}/{title}"
                                                    << "title="
                                                    << "Ann Artist/film";
        // Text between two fields belongs to both: it stays only if there is something on either
        // side to join, so no " - " is left dangling.
        QTest::newRow("the join goes with an empty field after") << "{artist} - {title}"
                                                                 << "title="
                                                                 << "Ann Artist";
        QTest::newRow("the join goes with an empty first field") << "{artist} - {title}"
                                                                 << "artist="
                                                                 << "My Film";
        // With the middle field gone one of the two joins goes as well, giving "Ann Artist - My
        // Film" and not two dashes in a row.
        QTest::newRow("an empty field between two") << "{artist} - {album} - {title}"
                                                    << "album="
                                                    << "Ann Artist - My Film";
        QTest::newRow("two empty fields first") << "{artist} - {album} - {title}"
                                                << "artist=;album="
                                                << "My Film";
        // The blank and the bracket before the field go as well as the bracket after it, so
        // neither "film ()" nor a blank at the end is left.
        QTest::newRow("an empty field takes its brackets") << "{name} ({lang})"
                                                           << "lang="
                                                           << "film";
        // The brackets go with the empty field, yet the " - " behind them still joins two known
        // fields and has to stay.
        QTest::newRow("an empty field takes its brackets, between two") << "{name} [{lang}] - {title}"
                                                                        << "lang="
                                                                        << "film - My Film";
        QTest::newRow("an empty first field takes its brackets") << "<{lang}> {name}"
                                                                 << "lang="
                                                                 << "film";
        QTest::newRow("brackets of a field that is known stay") << "{name} ({lang})"
                                                                << ""
                                                                << "film (deu)";
        // Only the blank in front of the missing title goes; the " - " before the chapter's number
        // still has a field on both sides.
        QTest::newRow("a chapter without a title") << "{name} - {chapter} {chapter_title}"
                                                   << "chapter_title="
                                                   << "film - 01";
        // If all fields of a part are empty its fixed text goes too, so films without an artist
        // are not gathered in a folder called "Live". A part that is text from the start, like
        // "Audio" above, stays.
        QTest::newRow("a folder of empty fields and text goes") << "{artist} - Live/{title}"
                                                                << "artist="
                                                                << "My Film";
        // The same rule for the name: "(live)" alone would say nothing about the video, so its own
        // name is used.
        QTest::newRow("a name of empty fields and text is the video's") << "{title} (live)"
                                                                        << "title="
                                                                        << "film";
        // Blanks at the ends come from the template here and are trimmed; those in the video's own
        // name are kept, as a later row shows.
        QTest::newRow("blanks at the ends go") << "  {title} " << none << "My Film";
        QTest::newRow("nothing known: the video's name") << "{artist}/{title}"
                                                         << "artist=;title="
                                                         << "film";

        // Hostile tags.
        QTest::newRow("a tag's slash makes no folder") << "{title}"
                                                       << "title=AC/DC"
                                                       << "AC_DC";
        // Each of the eight characters becomes one underscore, so the letters around them stay
        // apart and the length in characters does not change.
        QTest::newRow("what a memory stick refuses") << "{title}"
                                                     << "title=a\\b:c*d?e\"f<g>h|i"
                                                     << "a_b_c_d_e_f_g_h_i";
        QTest::newRow("control characters")
            << "{title}" << QStringLiteral("title=a\nb\tc\x1b[2Jd\u009be") << "a_b_c_[2Jd_e";
        // On Unix a name that begins with a dot is hidden from ordinary listings, so the first dot
        // of a tag is replaced.
        QTest::newRow("a leading dot hides nothing") << "{title}"
                                                     << "title=.hidden"
                                                     << "_hidden";
        // A name that begins with a dash could be read as an option by a command-line program it
        // is handed to.
        QTest::newRow("a leading dash is no option") << "{title}"
                                                     << "title=-rf"
                                                     << "_rf";
        // Blanks in front go with the part's: what is left hides nothing either.
        QTest::newRow("a dot behind blanks hides nothing") << "{title}"
                                                           << "title=  .hidden"
                                                           << "_hidden";
        // The blank has to be trimmed before the first character is judged; in the other order the
        // blank would pass and then uncover the dash.
        QTest::newRow("a dash behind a blank is no option") << "{artist}/{title}"
                                                            << "artist= -rf"
                                                            << "_rf/My Film";
        // Replacing the first dot is enough: "_." is an ordinary folder name and no longer leads
        // upwards.
        QTest::newRow("a tag of two dots is no parent folder") << "{artist}/{title}"
                                                               << "artist=.."
                                                               << "_./My Film";
        QTest::newRow("a lone surrogate is no byte")
            << "{title}" << QString(QStringLiteral("title=a") + QChar(0xDCFF) + QStringLiteral("b")) << "a_b";
        // This character takes two UTF-16 units, a proper surrogate pair, so the rule that
        // replaces a lone surrogate has to look at its neighbour before it acts.
        QTest::newRow("a character beyond the basic plane stays")
            << "{title}" << QStringLiteral("title=\U0001F3B5 Song") << QStringLiteral("\U0001F3B5 Song");
        // Only a dot at the front is replaced; one within the text, as in "Mr. Smith", is left.
        QTest::newRow("a dot inside a tag stays") << "{title}"
                                                  << "title=Mr. Smith"
                                                  << "Mr. Smith";

        // The video's own names keep their bytes.
        QTest::newRow("the name's bytes are kept")
            << "{name} - {title}" << QString(QStringLiteral("name=Caf") + QChar(Platform::EscapedByte(0xe9)))
            << QString(QStringLiteral("Caf") + QChar(Platform::EscapedByte(0xe9)) + QStringLiteral(" - My Film"));
        // A colon and outer blanks that would be changed in a tag stay here, because the video
        // already bears this name.
        QTest::newRow("the name's colon and blanks are kept") << "{name}"
                                                              << "name= a:b "
                                                              << " a:b ";
        // The leading dot stays for the same reason: the folder already has this name, while a tag
        // with that text would become "_hidden".
        QTest::newRow("a folder's name is kept") << "{folder}/{name}"
                                                 << "folder=.hidden"
                                                 << ".hidden/film";
        // The video's name is not altered, so when it would form a folder called ".." the whole
        // part is dropped. A tag with the same text is rewritten to "_." instead.
        QTest::newRow("a name of two dots makes no folder") << "{name}/{title}"
                                                            << "name=.."
                                                            << "My Film";
        QTest::newRow("a name of one dot makes no folder") << "{name}/{title}"
                                                           << "name=."
                                                           << "My Film";

        // Templates that cannot be used name as "{name}" does.
        QTest::newRow("climbing out") << "../{name}" << none << "film";
        // One unknown field makes the whole template unusable; it is not merely left out of the
        // result.
        QTest::newRow("an unknown field") << "{foo}" << none << "film";
        QTest::newRow("an empty template") << "" << none << "film";
    }
    void expansion()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(QString, changes);
        QFETCH(QString, name);
        // SkipEmptyParts turns an empty changes column into no change at all; otherwise the list
        // would hold one empty string without an equals sign.
        QCOMPARE(expanded(nameTemplate, filmFields(changes.split(QLatin1Char(';'), Qt::SkipEmptyParts))), name);
    }

    // A folder's name is cut to the folder's limit, between characters.
    void longFolders_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("shortened");
        // Exactly 255 bytes still fit, so the limit itself is allowed and the flag stays false;
        // the next row goes one over.
        QTest::newRow("fits") << QString(255, QLatin1Char('a')) << 255 << QString(255, QLatin1Char('a')) << false;
        QTest::newRow("one byte too many")
            << QString(256, QLatin1Char('a')) << 255 << QString(255, QLatin1Char('a')) << true;
        // The limit counts bytes, and this letter takes two in UTF-8: 200 of them make 400 bytes,
        // 127 make 254, and a 128th would need 256. The result therefore stays one byte short of
        // 255 instead of splitting a character.
        QTest::newRow("two bytes a character") << QString(200, QChar(0xe9)) << 255 << QString(127, QChar(0xe9)) << true;
        // The limit is a parameter, so a file system that allows less can be served: three bytes
        // leave "Ann".
        QTest::newRow("a smaller limit") << QStringLiteral("Ann Artist") << 3 << QStringLiteral("Ann") << true;
    }
    void longFolders()
    {
        QFETCH(QString, artist);
        QFETCH(int, limit);
        QFETCH(QString, folder);
        QFETCH(bool, shortened);
        const ExpandedName name = ExpandNameTemplate(QStringLiteral("{artist}/{title}"),
                                                     filmFields({QStringLiteral("artist=") + artist}), limit);
        QCOMPARE(name.folders, QStringList{folder});
        // Checks the length independently of the expected text, and in bytes, since the number of
        // characters would hide letters that take two.
        QVERIFY(FileNameBytes(name.folders.first()) <= limit);
        QCOMPARE(name.shortened, shortened);
        // The file's name is left for the same-name rule to cut, with its extension.
        QCOMPARE(name.name, QStringLiteral("My Film"));
    }

    void problems_data()
    {
        // A row names only a piece of the message, so its wording can change as long as the
        // offending field or the key word is still in it.
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QString>("problem"); // a word of it; empty: none
        QTest::newRow("the default") << "{name}"
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("every field") << "{name}{folder}{title}{artist}{album}{date}{track}{lang}{chapter}"
                                        "{chapter_title}{n}"
                                     << "";
        // Only a part that consists of nothing but one or two dots is refused. Dots next to other
        // text, as in "a..b" or "..{name}", are part of a normal name.
        QTest::newRow("dots within a part") << "a..b/..{name}/{name}.."
                                            << "";
        QTest::newRow("an unknown field") << "{name} {foo}"
                                          << "{foo}";
        // Field names are matched with their case, and the message repeats the field as it was
        // typed.
        QTest::newRow("a field in the wrong case") << "{Name}"
                                                   << "{Name}";
        QTest::newRow("empty braces") << "{}"
                                      << "{}";
        QTest::newRow("an open brace") << "{name"
                                       << "brace";
        QTest::newRow("a closing brace") << "name}"
                                         << "brace";
        QTest::newRow("a brace within a field") << "{na{me}"
                                                << "brace";
        // The field itself is complete, so the second brace belongs to nothing and is reported as
        // a stray one.
        QTest::newRow("a brace after a field") << "{name}}"
                                               << "brace";
        QTest::newRow("an absolute path") << "/tmp/{name}"
                                          << "output folder";
        QTest::newRow("a parent folder") << "../{name}"
                                         << "output folder";
        // A ".." is refused wherever it stands. Here the first would cancel the artist's folder
        // and the second would leave the output folder.
        QTest::newRow("a parent folder inside") << "{artist}/../../{name}"
                                                << "output folder";
        QTest::newRow("this folder") << "./{name}"
                                     << "output folder";
        QTest::newRow("a parent folder at the end") << "{name}/.."
                                                    << "output folder";
    }
    void problems()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(QString, problem);
        // An empty answer means the template can be used. On failure QVERIFY2 prints the message
        // that was found, which tells more than a bare true or false.
        const QString found = NameTemplateProblem(nameTemplate);
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
    }

    void fieldsUsed()
    {
        // Artist and date count as tags and can be known only from the video's description.
        QVERIFY(NameTemplateUsesTags(QStringLiteral("{artist}/{name}")));
        QVERIFY(NameTemplateUsesTags(QStringLiteral("{date} {name}")));
        // None of these four fields counts as a tag. "chapter_title" contains the word "title", so
        // fields have to be compared whole, not searched for as text.
        QVERIFY(!NameTemplateUsesTags(QStringLiteral("{name} {chapter_title} {lang} {n}")));
        // Only a template that can be used has fields.
        QVERIFY(!NameTemplateUsesTags(QStringLiteral("../{title}")));
        QVERIFY(NameTemplateHas(QStringLiteral("{n} {name}"), QStringLiteral("n")));
        // The letter alone is plain text, and "{name}" merely begins with it; only "{n}" counts as
        // the field.
        QVERIFY(!NameTemplateHas(QStringLiteral("n {name}"), QStringLiteral("n")));

        EncoderSettings settings;
        // The default settings name the output without tags, so no description is needed; the next
        // template shows the same for folder and number.
        QVERIFY(!NeedsDescription(settings));
        settings.nameTemplate = QStringLiteral("{folder}/{n} {name}");
        QVERIFY(!NeedsDescription(settings));
        settings.nameTemplate = QStringLiteral("{album}/{name}");
        QVERIFY(NeedsDescription(settings));
        // The brace before "album" is never closed, so the template cannot be used, "{name}" takes
        // its place and no description is needed, although a tag's name appears in it.
        settings.nameTemplate = QStringLiteral("{album/{name}");
        QVERIFY(!NeedsDescription(settings));
        QCOMPARE(NameTemplateOf(settings), QStringLiteral("{name}"));
    }

    // Split into chapters, the plain template names each chapter, and one
    // without {chapter} gets it at its end; unsplit, the template as chosen.
    void chapterTemplates_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("chaptered");
        QTest::addColumn<QString>("nameTemplate");
        // The plain template gets number and title, while one the user composed gets only the
        // number it lacks.
        QTest::newRow("the default") << "{name}" << true << "{name} - {chapter} {chapter_title}";
        QTest::newRow("empty") << "" << true << "{name} - {chapter} {chapter_title}";
        // All chapters of a film share its artist and title, so without the number their files
        // would have the same name.
        QTest::newRow("tags") << "{artist} - {title}" << true << "{artist} - {title} - {chapter}";
        // A chapter's title may be missing or occur twice, so it does not replace the number,
        // which is added even here.
        QTest::newRow("the chapter's title alone")
            << "{n} {chapter_title}" << true << "{n} {chapter_title} - {chapter}";
        QTest::newRow("the chapter's number") << "{chapter}. {chapter_title}" << true << "{chapter}. {chapter_title}";
        // The replacement by "{name}" comes first, then the chapter rule, so the result equals
        // that of the default template.
        QTest::newRow("one that cannot be used") << "{foo}" << true << "{name} - {chapter} {chapter_title}";
        QTest::newRow("unsplit") << "{artist}/{title}" << false << "{artist}/{title}";
        QTest::newRow("unsplit, one that cannot be used") << "{foo}" << false << "{name}";
    }
    void chapterTemplates()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, chaptered);
        QFETCH(QString, nameTemplate);
        EncoderSettings settings;
        settings.nameTemplate = chosen;
        settings.splitChapters = chaptered;
        // The setting and the argument are given the same value here; a mix of the two is not
        // tested.
        QCOMPARE(NameTemplateOf(settings, chaptered), nameTemplate);
        // To be split, a video is asked for its chapters, whatever the template.
        QCOMPARE(NeedsDescription(settings), chaptered || NameTemplateUsesTags(chosen));
    }

    void chapterNumbers()
    {
        // Padded to the digits of the chapter count, but to two at least: 1 of 3 gives "01", 12 of
        // 150 gives "012", and 100 of 100 needs no padding.
        QCOMPARE(ChapterNumberText(1, 3), QStringLiteral("01"));
        QCOMPARE(ChapterNumberText(12, 150), QStringLiteral("012"));
        QCOMPARE(ChapterNumberText(100, 100), QStringLiteral("100"));
    }

    void fieldsOfThePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("a video in a folder") << "/home/u/Trip/day1.mp4"
                                             << "day1"
                                             << "Trip";
        // Only the text from the last dot on is taken for the extension, so "day.1.mp4" keeps its
        // "day.1".
        QTest::newRow("two dots") << "/home/u/Trip/day.1.mp4"
                                  << "day.1"
                                  << "Trip";
        // The root folder has no name, so the field is empty, and a "{folder}" part would then
        // vanish from the expanded path.
        QTest::newRow("in the root folder") << "/day1.mp4"
                                            << "day1"
                                            << "";
        // The folder's escaped byte has to come back as the same QChar, next to a file name whose
        // accented letter is an ordinary character.
        QTest::newRow("bytes of no character")
            << QString(QStringLiteral("/v/Caf") + QChar(Platform::EscapedByte(0xe9)) + QStringLiteral("/a\u00e9.mkv"))
            << QStringLiteral("a\u00e9") << QString(QStringLiteral("Caf") + QChar(Platform::EscapedByte(0xe9)));
    }
    void fieldsOfThePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        // The fields come from the path's text alone; these files need not exist. Only name and
        // folder are checked here.
        const NameFields fields = NameFieldsOf(path);
        QCOMPARE(fields.name, name);
        QCOMPARE(fields.folder, folder);
    }

    void numbers_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Unlike chapter numbers, row numbers have no minimum of two digits: 1 of 9 stays "1",
        // where chapter 1 of 3 becomes "01".
        QTest::newRow("one of nine") << 1 << 9 << "1";
        QTest::newRow("seven of 120") << 7 << 120 << "007";
        QTest::newRow("ten of ten") << 10 << 10 << "10";
        // The width follows the count, not the number: with ten rows the first is "01", so that it
        // sorts before "10" as text.
        QTest::newRow("one of ten") << 1 << 10 << "01";
    }
    void numbers()
    {
        QFETCH(int, number);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(RowNumberText(number, count), text);
    }
};

AUDIOLYTH_TEST_MAIN(TestNameTemplate)
#include "tst_nametemplate.moc"

/*
 * Turns a file-name template and the known facts of one output into folder names and a file name.
 * parse() cuts the template into parts at the slashes and each part into fields and text, or
 * reports a fault; expandPart() then fills in one part and drops what an empty field leaves
 * behind. ExpandNameTemplate runs both and falls back to the default template on a fault. The
 * settings' template goes through NameTemplateOf, which may add the chapter fields. Nothing is
 * remembered between calls, so each question about a template's fields parses it again.
 */
#include "conversion/output/nametemplate.h"

#include "common/filenames.h"
#include "language/language.h"

#include <QList>

namespace {

// The names are matched exactly, so "{Name}" is unknown. A new field needs an entry here, a branch
// in valueOf and a mention in the message of NameTemplateProblem; without the branch it would be
// accepted but come out empty.
const QLatin1String kFieldNames[] = {
    QLatin1String("name"),    QLatin1String("folder"),        QLatin1String("title"), QLatin1String("artist"),
    QLatin1String("album"),   QLatin1String("date"),          QLatin1String("track"), QLatin1String("lang"),
    QLatin1String("chapter"), QLatin1String("chapter_title"), QLatin1String("n"),
};

bool isField(const QString &name)
{
    for (const QLatin1String &field : kFieldNames) {
        if (name == field)
            return true;
    }
    return false;
}

// A field, or a run of text between fields.
struct Token
{
    bool isField = false;
    QString text; // the text, or the field's name
};

// The parts are complete unless the fault is Brace, where parsing stops midway. Without a fault
// there is at least one part, and the last one is the file name; a part may hold no tokens, as the
// middle one of "a//b" does.
struct Parsed
{
    enum Fault {
        None,
        Brace,
        UnknownField,
        Outside
    };
    Fault fault = None;
    QString unknownField; // for UnknownField, in its braces
    QList<QList<Token>> parts;
};

Parsed parse(const QString &nameTemplate)
{
    Parsed parsed;
    const QString text = nameTemplate.isEmpty() ? DefaultNameTemplate() : nameTemplate;
    QList<Token> part;
    QString literal;
    // Stores the text gathered so far as one token, and nothing when there is none. So no text
    // token is empty and no two stand side by side, which the check for "." and ".." below relies
    // on.
    const auto endLiteral = [&] {
        if (!literal.isEmpty())
            part.append({false, literal});
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The brace that closes a field is skipped together with the field, so a '}' met here has
        // no partner.
        if (c == u'}') {
            parsed.fault = Parsed::Brace;
            return parsed;
        }
        // The part is stored even when empty: "{artist}/" has an empty last part, and the output
        // then takes the video's name.
        if (c == u'/') {
            endLiteral();
            parsed.parts.append(part);
            part.clear();
            continue;
        }
        if (c != u'{') {
            literal.append(c);
            continue;
        }
        const qsizetype close = text.indexOf(u'}', i + 1);
        const qsizetype open = text.indexOf(u'{', i + 1);
        // Another '{' before the closing brace is a fault too: in "{a{b}" the second one stands at
        // 2, ahead of the '}' at 4.
        if (close < 0 || (open >= 0 && open < close)) {
            parsed.fault = Parsed::Brace;
            return parsed;
        }
        const QString name = text.mid(i + 1, close - i - 1);
        // Only the first unknown field is kept for the message. The scan goes on, so a brace fault
        // further along still takes its place.
        if (!isField(name) && parsed.fault == Parsed::None) {
            parsed.fault = Parsed::UnknownField;
            parsed.unknownField = text.mid(i, close - i + 1);
        }
        endLiteral();
        part.append({true, name});
        i = close;
    }
    endLiteral();
    parsed.parts.append(part);
    if (parsed.fault != Parsed::None)
        return parsed;
    // What the user typed may not climb out of the output folder; what the
    // fields give cannot (ExpandNameTemplate).
    bool outside = text.startsWith(u'/');
    // Only a part that is exactly "." or ".." as typed is refused here. One with blanks around it,
    // such as " .. ", passes and is dropped by expandPart after trimming.
    for (const QList<Token> &each : std::as_const(parsed.parts)) {
        if (each.size() == 1 && !each.first().isField
            && (each.first().text == QLatin1String(".") || each.first().text == QLatin1String("..")))
            outside = true;
    }
    if (outside)
        parsed.fault = Parsed::Outside;
    return parsed;
}

// Covers the ASCII controls, DEL, the range 0x80 to 0x9F and the Unicode line and paragraph
// separators.
bool isControl(char16_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// The user's own text with its control characters made '_'; the rest, bytes
// of no character too, stays as typed.
QString literalText(const QString &text)
{
    QString fit = text;
    for (QChar &c : fit) {
        if (isControl(c.unicode()))
            c = u'_';
    }
    return fit;
}

// All but the name and the folder go through NameFitText, so a slash in a tag cannot make a
// folder: the title "AC/DC" gives "AC_DC".
QString valueOf(const NameFields &fields, const QString &field)
{
    if (field == QLatin1String("name"))
        return fields.name;
    if (field == QLatin1String("folder"))
        return fields.folder;
    if (field == QLatin1String("title"))
        return NameFitText(fields.title);
    if (field == QLatin1String("artist"))
        return NameFitText(fields.artist);
    if (field == QLatin1String("album"))
        return NameFitText(fields.album);
    if (field == QLatin1String("date"))
        return NameFitText(fields.date);
    if (field == QLatin1String("track"))
        return NameFitText(fields.track);
    if (field == QLatin1String("lang"))
        return NameFitText(fields.lang);
    if (field == QLatin1String("chapter"))
        return NameFitText(fields.chapter);
    if (field == QLatin1String("chapter_title"))
        return NameFitText(fields.chapterTitle);
    if (field == QLatin1String("n"))
        return NameFitText(fields.number);
    return {};
}

// A piece of a part as it is put together; the video's name and its
// folder's keep their bytes, blanks at their ends too.
struct Piece
{
    QString text;
    bool keepsBytes = false;
};

// One part of the template expanded (see nametemplate.h); empty when it
// comes out as none.
QString expandPart(const QList<Token> &tokens, const NameFields &fields)
{
    // The part as text, field, join, field, ..., join, text: the joins are
    // the texts between two fields (empty where two fields touch).
    QList<Piece> values; // of the fields, in order
    // joins[i] lies between values[i] and values[i + 1], so there is one join fewer than there are
    // fields. "({lang}) {n} - {title}!" gives the lead "(", the joins ") " and " - ", and the tail
    // "!".
    QList<QString> joins;
    QString lead;
    QString tail;
    // tail gathers the text since the last field. The next field turns it into the lead or a join;
    // what is left after the last field stays the tail.
    for (const Token &token : tokens) {
        if (token.isField) {
            if (!values.isEmpty())
                joins.append(tail);
            else
                lead = tail;
            tail.clear();
            const bool ownBytes = token.text == QLatin1String("name") || token.text == QLatin1String("folder");
            values.append({valueOf(fields, token.text), ownBytes});
        } else {
            tail += literalText(token.text);
        }
    }
    if (values.isEmpty()) {
        const QString text = tail.trimmed();
        return text == QLatin1String(".") || text == QLatin1String("..") ? QString() : text;
    }
    // An empty field between brackets takes them with it.
    const auto before = [&](qsizetype i) -> QString & { return i == 0 ? lead : joins[i - 1]; };
    // Both lambdas return references into the same strings, so a bracket removed for one field is
    // also gone for its neighbour.
    const auto after = [&](qsizetype i) -> QString & { return i + 1 == values.size() ? tail : joins[i]; };
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!values.at(i).text.isEmpty() || before(i).isEmpty() || after(i).isEmpty())
            continue;
        // The position in the first string picks the closing bracket in the second. back() and
        // front() need text, hence the test for emptiness above. For "{name} ({lang})" without a
        // language, " (" becomes " " and ")" becomes empty.
        const qsizetype pair = QStringLiteral("([<").indexOf(before(i).back());
        if (pair >= 0 && after(i).front() == QStringLiteral(")]>").at(pair)) {
            before(i).chop(1);
            after(i).remove(0, 1);
        }
    }
    // An empty field goes with the join before it, or, before any field is
    // kept, with the join after it.
    QList<bool> keptJoins(joins.size(), true);
    bool anyKept = false;
    // With "{artist} - {album} - {title}", an empty album drops the first join and leaves "Ann -
    // My Film"; if the artist is empty as well, both joins go and "My Film" remains.
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!values.at(i).text.isEmpty()) {
            anyKept = true;
            continue;
        }
        // A kept field came earlier, so i is at least 1 and i - 1 is a valid join.
        if (anyKept)
            keptJoins[i - 1] = false;
        else if (i < joins.size())
            keptJoins[i] = false;
    }
    // The typed text goes as well: "Track {track}" without a track number gives nothing, not
    // "Track".
    if (!anyKept)
        return {};
    // The lead and the tail stay even when the field beside them is empty: "Live {artist} -
    // {title}" without an artist is "Live My Film".
    QList<Piece> pieces{{lead, false}};
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0 && keptJoins.at(i - 1))
            pieces.append({joins.at(i - 1), false});
        pieces.append(values.at(i));
    }
    pieces.append({tail, false});
    // Blanks at the ends go, up to the first of the video's own bytes.
    for (qsizetype i = 0; i < pieces.size() && !pieces.at(i).keepsBytes; ++i) {
        QString &text = pieces[i].text;
        qsizetype blanks = 0;
        while (blanks < text.size() && text.at(blanks).isSpace())
            ++blanks;
        text.remove(0, blanks);
        // A piece that was all blanks is now empty, so the loop goes on to the next one; the first
        // piece with text left ends it.
        if (!text.isEmpty())
            break;
    }
    // The same from the other end. Tag values can still end in blanks, because NameFitText removes
    // only those in front.
    for (qsizetype i = pieces.size() - 1; i >= 0 && !pieces.at(i).keepsBytes; --i) {
        QString &text = pieces[i].text;
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        text.truncate(end);
        if (!text.isEmpty())
            break;
    }
    QString part;
    for (const Piece &piece : std::as_const(pieces))
        part += piece.text;
    // Text and fields can form such a name only once joined: ".{name}" with a video named "."
    // makes "..".
    if (part == QLatin1String(".") || part == QLatin1String(".."))
        return {};
    return part;
}

} // namespace

NameFields NameFieldsOf(const QString &sourcePath)
{
    NameFields fields;
    fields.name = FileNameWithoutExt(sourcePath);
    const qsizetype slash = sourcePath.lastIndexOf(u'/');
    // A file directly under the root has its slash at 0 and gets no folder, like a path without a
    // slash. For "Best/film.mkv" the inner search finds no slash and returns -1, so mid(0) takes
    // all of "Best".
    if (slash > 0) {
        const QString folder = sourcePath.left(slash);
        fields.folder = folder.mid(folder.lastIndexOf(u'/') + 1);
    }
    return fields;
}

QString NameTemplateProblem(const QString &nameTemplate)
{
    const Parsed parsed = parse(nameTemplate);
    switch (parsed.fault) {
    case Parsed::None:
        return {};
    case Parsed::Brace:
        return LanguageText(QStringLiteral("sNameBrace"),
                            QStringLiteral("The file-name template has a brace without its pair."));
    case Parsed::UnknownField:
        // The field is put in after the lookup, so a translated text must keep its %1.
        return LanguageText(QStringLiteral("sNameUnknownField"),
                            QStringLiteral("The file-name template has no field %1: it takes {name}, {folder}, "
                                           "{title}, {artist}, {album}, {date}, {track}, {lang}, {chapter}, "
                                           "{chapter_title} and {n}."))
            .arg(parsed.unknownField);
    case Parsed::Outside:
        return LanguageText(QStringLiteral("sNameOutside"),
                            QStringLiteral("The file-name template must stay in the output folder: it may not "
                                           "start with / nor have a part that is . or .."));
    }
    return {};
}

// The whole field name must match: "{chapter_title}" does not count as "chapter", so
// NameTemplateOf still adds the number to a template that has only the title. An empty template
// counts as "{name}".
bool NameTemplateHas(const QString &nameTemplate, const QString &field)
{
    const Parsed parsed = parse(nameTemplate);
    if (parsed.fault != Parsed::None)
        return false;
    for (const QList<Token> &part : parsed.parts) {
        for (const Token &token : part) {
            if (token.isField && token.text == field)
                return true;
        }
    }
    return false;
}

bool NameTemplateUsesTags(const QString &nameTemplate)
{
    for (const char *tag : {"title", "artist", "album", "date"}) {
        if (NameTemplateHas(nameTemplate, QLatin1String(tag)))
            return true;
    }
    return false;
}

// Compares the text itself, not its result: "{name} " with a blank at the end is not plain,
// although it expands to the same name.
bool IsPlainNameTemplate(const QString &nameTemplate)
{
    return nameTemplate.isEmpty() || nameTemplate == DefaultNameTemplate();
}

QString NameTemplateOf(const EncoderSettings &settings, bool chaptered)
{
    QString chosen = settings.nameTemplate;
    // The fallback comes before the chapter rules, so an unusable template still gets the chapter
    // form of "{name}" when the video is split.
    if (chosen.isEmpty() || !NameTemplateProblem(chosen).isEmpty())
        chosen = DefaultNameTemplate();
    if (!chaptered)
        return chosen;
    if (IsPlainNameTemplate(chosen))
        return QStringLiteral("{name} - {chapter} {chapter_title}");
    // The number is added at the very end and so belongs to the file name: "{artist}/{title}"
    // becomes "{artist}/{title} - {chapter}". A {chapter} in a folder part is enough to leave the
    // template alone.
    if (!NameTemplateHas(chosen, QStringLiteral("chapter")))
        return chosen + QStringLiteral(" - {chapter}");
    return chosen;
}

bool NeedsDescription(const EncoderSettings &settings)
{
    // Asks about the template in effect, not the one typed: an unusable template that names
    // {title} falls back to "{name}" and needs no tags.
    return settings.splitChapters || NameTemplateUsesTags(NameTemplateOf(settings));
}

ExpandedName ExpandNameTemplate(const QString &nameTemplate, const NameFields &fields, int nameLimit)
{
    Parsed parsed = parse(nameTemplate);
    if (parsed.fault != Parsed::None)
        parsed = parse(DefaultNameTemplate());
    ExpandedName expanded;
    for (qsizetype i = 0; i < parsed.parts.size(); ++i) {
        const QString part = expandPart(parsed.parts.at(i), fields);
        // The last part is the file name. It is not cut to nameLimit here and does not count for
        // shortened, which speaks of folders alone.
        if (i + 1 == parsed.parts.size()) {
            expanded.name = part.isEmpty() ? fields.name : part;
            break;
        }
        if (part.isEmpty())
            continue;
        // A cut is noticed by comparing the texts, and one shortened folder is enough to keep the
        // flag set for the whole result.
        const QString cut = NameCutToBytes(part, nameLimit);
        expanded.shortened = expanded.shortened || cut != part;
        expanded.folders << cut;
    }
    return expanded;
}

QString RowNumberText(int number, int count)
{
    // Taking the larger of the two keeps the width right when number exceeds count: 12 of 5 is
    // "12". Equal widths also make the files sort by number.
    const int digits = int(QString::number(qMax(number, count)).size());
    return QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
}

QString ChapterNumberText(int number, int count)
{
    // The minimum of two gives way to longer counts: 1 of 3 is "01", 1 of 100 is "001".
    const int digits = qMax(2, int(QString::number(qMax(number, count)).size()));
    return QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
}

QString NameFitText(const QString &text)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    // Blanks in front go first, as they go at the start of a name: " .x"
    // must not become a hidden ".x" once they have.
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    QString fit;
    fit.reserve(text.size() - first);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A surrogate pair is one character beyond 16 bits and is copied whole; the extra ++i
        // keeps its second half from being taken for a lone one.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            fit += text.at(i);
            fit += text.at(++i);
            continue;
        }
        // A lone surrogate would stand for a byte of no character: a tag is text.
        const bool unfit = QChar::isSurrogate(c) || isControl(c) || refused.contains(QChar(c));
        fit += unfit ? QChar(u'_') : QChar(c);
    }
    // Only the first character matters here, and an empty text passes untouched. " .a:b" loses its
    // blank, becomes ".a_b" and ends as "_a_b".
    if (fit.startsWith(u'.') || fit.startsWith(u'-'))
        fit[0] = u'_';
    return fit;
}

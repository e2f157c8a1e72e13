/*
 * Works out the output name a row would get, without converting anything. The name comes back at
 * once from the path and the settings; when these need the video's own description, a probe is
 * started too, and changed() signals that asking again gives the fuller name.
 */
#include "app/namepreview.h"

#include "conversion/output/nametemplate.h"
#include "conversion/output/outputfile.h"
#include "conversion/output/outputnaming.h"

NamePreview::NamePreview(QObject *parent)
    : QObject(parent)
{
    connect(&m_probe, &ProbeProcess::answered, this, &NamePreview::answered);
}

NamePreview::~NamePreview() = default;

QString NamePreview::nameFor(const QString &path, int row, int count, const EncoderSettings &settings)
{
    const bool describe = NeedsDescription(settings) || KeepsOriginalSound(settings);
    // The path is noted before the answer comes, so repeated calls for one video neither restart
    // its probe nor retry a failed one.
    if (describe && path != m_path) {
        m_path = path;
        m_known = false;
        m_described = SourceStreams();
        m_probe.Start(StreamsProbeArguments(m_childNames.nameFor(path), true));
    }
    const SourceStreams described = m_known && path == m_path ? m_described : SourceStreams();
    NameFields fields = NameFieldsOf(path);
    fields.title = described.title;
    fields.artist = described.artist;
    fields.album = described.album;
    fields.date = described.date;
    // Rows count from 0, numbers from 1: row 0 of 12 gives 1 of 12.
    fields.number = RowNumberText(row + 1, count);
    // Split, the name of its first chapter.
    const bool chaptered = settings.splitChapters && described.chapters.size() >= 2;
    if (chaptered) {
        fields.chapter = ChapterNumberText(1, int(described.chapters.size()));
        fields.chapterTitle = described.chapters.first().title;
    }
    const ExpandedName expanded = ExpandNameTemplate(NameTemplateOf(settings, chaptered), fields, kLongestName);
    const QString codec = described.tracks.isEmpty() ? QString() : described.tracks.first().sound.codec;
    const QStringList parts = expanded.folders + QStringList{expanded.name};
    return parts.join(QLatin1Char('/')) + QLatin1Char('.') + OutputExtensionFor(settings, codec);
}

void NamePreview::answered()
{
    // After a failure m_known stays false, so the name keeps its blank tags.
    if (!m_probe.succeeded())
        return;
    m_described = ParseStreamsProbe(m_probe.output());
    m_known = true;
    emit changed();
}

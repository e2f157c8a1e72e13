#pragma once

// What the encoder options window shows under its file-name template: the
// name a video of the Job list would get under a template, as the batch
// names it (split into chapters, its first chapter's), relative to the
// output folder. The video's tags and chapters are asked of ffprobe once a
// video, without waiting; changed() tells when they have come and the
// preview is to be made again.

#include "common/filenames.h"
#include "conversion/encoder/audioprobe.h"
#include "conversion/encoder/encodersettings.h"

#include <QObject>
#include <QString>

class NamePreview : public QObject
{
    Q_OBJECT
public:
    explicit NamePreview(QObject *parent = nullptr);
    ~NamePreview() override;

    // The name of the first output of the video at path (row of count, from
    // 0), under settings, with the extension: "Ann Artist/07 My Film.mp3".
    // Until ffprobe has told its tags, where the template has any, they are
    // empty.
    QString nameFor(const QString &path, int row, int count, const EncoderSettings &settings);

signals:
    // What ffprobe told of the video came; nameFor gives more.
    void changed();

private:
    void answered();

    ProbeProcess m_probe;
    ChildNames m_childNames;
    QString m_path; // the video asked about, or known
    bool m_known = false;
    SourceStreams m_described;
};

// Draws the program's artwork into the current folder:
//   icon.png    128 x 128  application icon: a film frame holding a sound wave
//   icons/<N>.png          the same icon for the desktop's icon theme, drawn
//                          at each of its sizes N x N (16 to 512); the small
//                          ones leave out what would blur into a smudge
//   banner.png  734 x 65   the main window's banner: icon and name on a dark
//                          blue-grey gradient
//   badge.png    60 x 23   the "Like" badge drawn over the banner
//   banner@2x.png, badge@2x.png
//                          the same drawn at twice the size, for screens of
//                          twice the density
// Built and run by make-images.sh; the results are committed beside it.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The icon drawn into box. Below 32 pixels a perforation or a thin bar is
// less than a pixel wide, so the small sizes get a plainer picture: no gloss,
// no perforations, fewer and wider bars, a thicker frame.
void drawIcon(QPainter &p, const QRectF &box)
{
    const qreal s = box.width() / 128.0;
    const bool small = box.width() < 32;
    p.save();
    p.translate(box.topLeft());
    p.scale(s, s);
    p.setRenderHint(QPainter::Antialiasing);

    // Rounded tile, blue from top left to bottom right.
    QLinearGradient tile(0, 0, 128, 128);
    tile.setColorAt(0, QColor(74, 144, 217));
    tile.setColorAt(1, QColor(22, 58, 110));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    if (small)
        p.drawRoundedRect(QRectF(0, 0, 128, 128), 20, 20);
    else
        p.drawRoundedRect(QRectF(4, 4, 120, 120), 24, 24);

    if (!small) {
        // A soft highlight over the upper half.
        QLinearGradient gloss(0, 4, 0, 64);
        gloss.setColorAt(0, QColor(255, 255, 255, 70));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(gloss);
        p.drawRoundedRect(QRectF(4, 4, 120, 60), 24, 24);
    }

    // Film frame with its perforations along the top and the bottom.
    p.setBrush(QColor(245, 248, 252));
    QPainterPath frame;
    QPainterPath window;
    if (small) {
        frame.addRect(QRectF(12, 20, 104, 88));
        window.addRect(QRectF(24, 36, 80, 56));
    } else {
        frame.addRoundedRect(QRectF(18, 26, 92, 76), 8, 8);
        window.addRoundedRect(QRectF(24, 40, 80, 48), 4, 4);
        for (int i = 0; i < 7; ++i) {
            window.addRect(QRectF(25 + i * 11.5, 30, 6, 6));
            window.addRect(QRectF(25 + i * 11.5, 92, 6, 6));
        }
    }
    p.drawPath(frame.subtracted(window));

    // The sound wave inside the frame, warm against the blue.
    QLinearGradient wave(0, 44, 0, 84);
    wave.setColorAt(0, QColor(255, 204, 77));
    wave.setColorAt(1, QColor(255, 140, 40));
    p.setBrush(wave);
    if (small) {
        static const qreal heights[] = {16, 40, 24, 48, 20};
        for (int i = 0; i < 5; ++i)
            p.drawRect(QRectF(28 + i * 16, 64 - heights[i] / 2, 8, heights[i]));
    } else {
        static const qreal heights[] = {8, 18, 30, 40, 26, 36, 20, 12, 24, 10};
        const int bars = int(sizeof heights / sizeof heights[0]);
        for (int i = 0; i < bars; ++i) {
            const qreal h = heights[i];
            p.drawRoundedRect(QRectF(29 + i * 7.2, 64 - h / 2, 4.4, h), 2.2, 2.2);
        }
    }
    p.restore();
}

QImage makeIcon(int size)
{
    QImage image = blank(size, size);
    QPainter p(&image);
    drawIcon(p, QRectF(0, 0, size, size));
    return image;
}

// An image of width x height points, drawn at scale pixels a point.
QImage scaledImage(int width, int height, int scale)
{
    return blank(width * scale, height * scale);
}

QImage makeBanner(int scale)
{
    QImage image = scaledImage(734, 65, scale);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient back(0, 0, 734, 0);
    back.setColorAt(0, QColor(38, 52, 70));
    back.setColorAt(0.55, QColor(58, 78, 102));
    back.setColorAt(1, QColor(44, 60, 80));
    p.fillRect(QRect(0, 0, 734, 65), back);
    // A faint light band across the top and a dark line at the bottom edge.
    QLinearGradient shine(0, 0, 0, 65);
    shine.setColorAt(0, QColor(255, 255, 255, 34));
    shine.setColorAt(0.5, QColor(255, 255, 255, 0));
    p.fillRect(QRect(0, 0, 734, 65), shine);
    p.fillRect(QRect(0, 64, 734, 1), QColor(20, 28, 40));

    drawIcon(p, QRectF(14, 8, 49, 49));

    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(27);
    name.setBold(true);
    p.setFont(name);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QPointF(75, 39), QStringLiteral("Audiolyth"));
    p.setPen(Qt::white);
    p.drawText(QPointF(74, 38), QStringLiteral("Audiolyth"));

    QFont tagline(QStringLiteral("DejaVu Sans"));
    tagline.setPixelSize(11);
    p.setFont(tagline);
    p.setPen(QColor(190, 206, 224));
    p.drawText(QPointF(76, 54), QStringLiteral("The sound of your videos, in a few clicks"));
    return image;
}

QImage makeBadge(int scale)
{
    QImage image = scaledImage(60, 23, scale);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient back(0, 0, 0, 23);
    back.setColorAt(0, QColor(95, 126, 190));
    back.setColorAt(1, QColor(59, 89, 152));
    p.setPen(QColor(41, 66, 120));
    p.setBrush(back);
    p.drawRoundedRect(QRectF(0.5, 0.5, 59, 22), 3, 3);

    // A raised thumb: the cuff and the hand.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 10, 3, 8));
    QPainterPath hand;
    hand.moveTo(10, 10);
    hand.lineTo(13, 5);
    hand.quadTo(14.5, 3, 15.5, 5);
    hand.lineTo(15, 9);
    hand.lineTo(19, 9);
    hand.quadTo(20.5, 9.5, 20, 11);
    hand.lineTo(18.5, 17);
    hand.quadTo(18, 18, 17, 18);
    hand.lineTo(10, 18);
    hand.closeSubpath();
    p.drawPath(hand);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(23, 0, 35, 23), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Like"));
    return image;
}

bool save(const QImage &image, const char *name)
{
    if (image.save(QString::fromLatin1(name), "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", name);
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    bool ok = save(makeIcon(128), "icon.png") && save(makeBanner(1), "banner.png") && save(makeBadge(1), "badge.png")
        && save(makeBanner(2), "banner@2x.png") && save(makeBadge(2), "badge@2x.png");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        ok = ok && save(makeIcon(size), QStringLiteral("icons/%1.png").arg(size).toLatin1().constData());
    return ok ? 0 : 1;
}

/*
 * Keeps a fixed table of colour sets and turns the chosen one into a palette on top of Qt's Fusion
 * style. The names from skinNames() are the keys that applySkin() looks up. The first entry of the
 * table is the default, so its order matters.
 */
#include "shell/ui/skins.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace fv::shell::ui {

namespace {

struct Skin {
    QString name;
    QColor window;
    QColor base;
    QColor text;
    QColor highlight;
};

const QList<Skin> &skins()
{
    static const QList<Skin> list = {
        {QStringLiteral("DevExpressStyle"), QColor(0xf0, 0xf0, 0xf0), Qt::white, Qt::black, QColor(0x5b, 0x9b, 0xd5)},
        {QStringLiteral("Office2016Colorful"), QColor(0xe6, 0xee, 0xf8), Qt::white, Qt::black, QColor(0x2b, 0x57, 0x9a)},
        {QStringLiteral("Office2013White"), Qt::white, Qt::white, QColor(0x44, 0x44, 0x44), QColor(0x21, 0x73, 0x46)},
        {QStringLiteral("Office2016Dark"), QColor(0x38, 0x38, 0x38), QColor(0x26, 0x26, 0x26), QColor(0xf0, 0xf0, 0xf0),
         QColor(0x4a, 0x8c, 0xd6)},
        {QStringLiteral("Black"), QColor(0x20, 0x20, 0x20), QColor(0x10, 0x10, 0x10), QColor(0xe0, 0xe0, 0xe0),
         QColor(0xd0, 0x80, 0x20)},
    };
    return list;
}

QPalette paletteOf(const Skin &skin)
{
    // The arguments go by position: window text, button, light, dark, mid, text, bright text,
    // base, window. The three shades are derived from the window colour.
    QPalette palette(skin.text, skin.window, skin.window.lighter(130), skin.window.darker(160),
                     skin.window.darker(120), skin.text, Qt::white, skin.base, skin.window);
    palette.setColor(QPalette::Highlight, skin.highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Disabled text is the midpoint of text and window, channel by channel: black on 0xf0 gives (0
    // + 240) / 2 = 120, a middle grey.
    const QColor faded = QColor::fromRgbF((skin.text.redF() + skin.window.redF()) / 2,
                                          (skin.text.greenF() + skin.window.greenF()) / 2,
                                          (skin.text.blueF() + skin.window.blueF()) / 2);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faded);
    return palette;
}

} // namespace

QStringList skinNames()
{
    QStringList names;
    for (const Skin &skin : skins())
        names.append(skin.name);
    return names;
}

QString defaultSkin()
{
    return skins().first().name;
}

// A name that is not in the table changes nothing. If the Fusion style cannot be created, the
// current style stays and the palette is still applied.
void applySkin(const QString &name)
{
    for (const Skin &skin : skins()) {
        if (skin.name != name)
            continue;
        if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(style);
        QApplication::setPalette(paletteOf(skin));
        return;
    }
}

} // namespace fv::shell::ui

/*
 * Looks up Polish colour names in one fixed table and keeps a chosen colour with an on/off switch.
 * The switch only masks the colour on reading: a colour set while it is off is kept and appears
 * once it is turned on.
 */
#include "Colors.h"

#include <array>
#include <utility>

namespace {

struct NamedColor
{
    const char16_t *name;
    TColor value;
};

// Blue is in the high byte of the three: 0x00FFFF (żółty) is red 255, green 255, blue 0. The order
// of rows is the order colorNames() returns.
constexpr std::array<NamedColor, 16> colorTable{{
    {u"kremowy", 0x97FFFA},
    {u"lila", 0xC8A2C8},
    {u"lawendowy", 0xFAE6E6},
    {u"limetkowy", 0x32DC32},
    {u"miętowy", 0x7FE2BC},
    {u"niebieski", 0xB58C57},
    {u"oliwkowy", 0x217599},
    {u"pąsowy", 0xAEB5ED},
    {u"pistacjowy", 0x88FB9F},
    {u"platynowy", 0xE2E4E5},
    {u"turkusowy", 0xBDCC7D},
    {u"zielony", 0x66CC33},
    {u"kadmowy", 0x4DD6FF},
    {u"arbuzowy", 0x666DFF},
    {u"biały", 0xFFFFFF},
    {u"żółty", 0x00FFFF},
}};

} // namespace

void Colors::setEnabled(bool flag)
{
    m_enabled = flag;
}

void Colors::setColorByName(const QString &name)
{
    m_color = colorOfName(name);
}

TColor Colors::colorOfName(const QString &name) const
{
    // Only the input is folded, so names in the table must be lower case: " Biały " finds "biały".
    const QString wanted = name.trimmed().toLower();
    for (const NamedColor &entry : colorTable) {
        if (wanted == QString::fromUtf16(entry.name))
            return entry.value;
    }
    return clWindow;
}

TColor Colors::getColor() const
{
    return m_enabled ? m_color : clWindow;
}

QStringList Colors::colorNames()
{
    QStringList names;
    for (const NamedColor &entry : colorTable)
        names << QString::fromUtf16(entry.name);
    return names;
}

Colors *getColors()
{
    static Colors colors;
    return &colors;
}

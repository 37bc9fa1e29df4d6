#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// A colour as the settings store it: 0x00BBGGRR (red in the low byte), or a
// system colour with the high byte set.
using TColor = std::uint32_t;
// The system's window (input area) colour.
constexpr TColor clWindow = 0xFF000005u;

// The highlight colour of the input field that holds the focus, picked by a
// Polish colour name, and the switch that turns highlighting on.
class IColors
{
public:
    virtual void setEnabled(bool flag) = 0;
    virtual void setColorByName(const QString &name) = 0;
    // The colour of a name of the table; clWindow for any other name.
    virtual TColor colorOfName(const QString &name) const = 0;
    // The stored colour when highlighting is on, else clWindow.
    virtual TColor getColor() const = 0;
    virtual ~IColors() = default;
};

class Colors : public IColors
{
public:
    void setEnabled(bool flag) override;
    void setColorByName(const QString &name) override;
    TColor colorOfName(const QString &name) const override;
    TColor getColor() const override;

    // The names in the order the settings page offers them.
    static QStringList colorNames();

private:
    TColor m_color = clWindow;
    bool m_enabled = false;
};

// The one colour object of the program; never freed.
Colors *getColors();

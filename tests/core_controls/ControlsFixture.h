#pragma once

#include <IIniFile.h>
#include <MessageBox.h>

#include <QApplication>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTest>
#include <QWidget>

#include <vector>

// Records the message boxes shown while it lives.
class MessageRecorder
{
public:
    struct Shown
    {
        int kind;
        QString caption;
        QString text;
    };

    MessageRecorder()
    {
        m_old
            = setMessageBoxPresenter([this](int kind, const QString &caption, const QString &text) {
                  shown.push_back({kind, caption, text});
              });
    }
    ~MessageRecorder() { setMessageBoxPresenter(m_old); }

    std::vector<Shown> shown;

private:
    MessageBoxPresenter m_old;
};

// An ini store in memory that counts every access. Numbers and flags that do
// not read as a number give the default, as the file store does.
class MemoryIni : public IIniFile
{
public:
    void release() override { delete this; }
    QString getString(const QString &s, const QString &k, const QString &d) override
    {
        ++reads;
        return values.value({s, k}, d);
    }
    int getInt(const QString &s, const QString &k, int d) override
    {
        ++reads;
        bool ok = false;
        const int v = values.value({s, k}).toInt(&ok);
        return ok ? v : d;
    }
    bool getBool(const QString &s, const QString &k, bool d) override
    {
        ++reads;
        bool ok = false;
        const int v = values.value({s, k}).toInt(&ok);
        return ok ? v != 0 : d;
    }
    QDate getDate(const QString &, const QString &, const QDate &d) override
    {
        ++reads;
        return d;
    }
    double getDouble(const QString &, const QString &, double d) override
    {
        ++reads;
        return d;
    }
    void setString(const QString &s, const QString &k, const QString &v) override
    {
        ++writes;
        values[{s, k}] = v;
    }
    void setInt(const QString &s, const QString &k, int v) override
    {
        ++writes;
        values[{s, k}] = QString::number(v);
    }
    void setBool(const QString &s, const QString &k, bool v) override
    {
        ++writes;
        values[{s, k}] = v ? QStringLiteral("1") : QStringLiteral("0");
    }
    void setDate(const QString &, const QString &, const QDate &) override { ++writes; }
    void setDouble(const QString &, const QString &, double) override { ++writes; }
    bool valueExists(const QString &s, const QString &k) override
    {
        return values.contains({s, k});
    }

    QMap<QPair<QString, QString>, QString> values;
    int reads = 0;
    int writes = 0;
};

// Shows a top-level window and waits until it is active, so focus changes
// deliver their events as they do for a user.
inline bool showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

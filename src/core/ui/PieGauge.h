#pragma once

#include <QWidget>

// A round progress gauge: a pie that fills clockwise from twelve o'clock as the
// progress moves from the minimum to the maximum, with the percentage in its middle in
// the widget's font. Progress is clamped to the range.
class PieGauge : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int Progress READ progress WRITE setProgress)

public:
    explicit PieGauge(QWidget *parent = nullptr);

    int minValue() const { return m_minValue; }
    int maxValue() const { return m_maxValue; }
    int progress() const { return m_progress; }
    // Whole percent of the range that the progress covers (0 for an empty range).
    int percentDone() const;
    // The text in the middle, such as "40%".
    QString text() const;

    void setMinValue(int value);
    void setMaxValue(int value);
    void setProgress(int value);
    // Moves the progress by delta (clamped).
    void addProgress(int delta);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_minValue = 0;
    int m_maxValue = 100;
    int m_progress = 0;
};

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
    // How much of the unit after the progress is done, 0 to 1: a long step shows its own
    // progress between two whole values.
    double partial() const { return m_partial; }
    // Whole percent of the range that the progress and the partial unit cover (0 for an
    // empty range).
    int percentDone() const;
    // The text in the middle, such as "40%".
    QString text() const;

    void setMinValue(int value);
    void setMaxValue(int value);
    // Sets the progress and forgets the partial unit.
    void setProgress(int value);
    // Moves the progress by delta (clamped) and forgets the partial unit.
    void addProgress(int delta);
    // Sets the part of the next unit that is done (clamped to 0..1; nothing past the
    // maximum).
    void setPartial(double fraction);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_minValue = 0;
    int m_maxValue = 100;
    int m_progress = 0;
    double m_partial = 0;

    // The progress with its partial unit, clamped to the range.
    double position() const;
};

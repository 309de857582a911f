#pragma once
// The recording strip that stands in for the composer's text field while a
// voice note is being recorded or a finished one is held for review: a
// blinking dot, a waveform of 120 bars, the elapsed time, and a one-line
// fault floating just above the row. It draws what it is given and holds no
// recorder of its own; the composer feeds it.
#include "ui/design/animated_value.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;

namespace tavik {

class VoiceStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBars = 120;
    static constexpr double kBarWidth = 2;
    static constexpr double kBarGap = 1.5;
    static constexpr double kWaveHeight = 34;
    static constexpr double kDot = 11;
    static constexpr double kSpacing = 11;
    static constexpr double kTimeMinWidth = 36;
    static constexpr double kFaultRise = 26;
    static constexpr double kBlinkLow = 0.35;

    explicit VoiceStrip(QWidget* parent = nullptr);
    ~VoiceStrip() override;

    // While recording the dot pulses; stopped, it settles at full opacity.
    void setRecording(bool recording);
    // The levels (0 to 1) the bars show: a held take's shape or the
    // recorder's newest live levels.
    void setLevels(std::vector<double> levels);
    void setTime(const QString& text);
    // The composer's own message wins over the recorder's.
    void setFaults(const QString& composerFault, const QString& recorderFault);

    // One bar's height and opacity for a list of levels.
    static double barHeight(const std::vector<double>& levels, int index);
    static double barOpacity(const std::vector<double>& levels, int index);
    static QString faultOf(const QString& composerFault, const QString& recorderFault);

    bool recording() const { return recording_; }
    std::vector<double> barHeights() const;
    std::vector<double> barOpacities() const;
    QString timeText() const { return time_; }
    // The fault shown above the row, empty when none.
    QString faultText() const { return fault_; }
    QLabel* faultLabel() const { return faultLabel_; }
    double dotOpacity() const;
    QRectF dotRect() const;
    QRectF waveRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startBlink();
    void placeFault();
    void watchAncestors();
    double timeWidth() const;

    bool recording_ = false;
    std::vector<double> levels_;
    QString time_ = QStringLiteral("0:00");
    QString fault_;
    AnimatedValue* blink_;
    QPointer<QLabel> faultLabel_;
    std::vector<QPointer<QWidget>> watched_;
};

}  // namespace tavik

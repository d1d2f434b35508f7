// The running-text control: its caption moves from right to left across it, Step pixels every
// Interval milliseconds, and starts again at the right edge once it has left on the left.
#pragma once

#include "Platform/Controls/NotifyEvent.h"
#include "Platform/Controls/Timer.h"
#include "VCLBase/EffectGControl.h"

#include <cstdint>

class TepRunStr : public TEffectGControl {
    Q_OBJECT
    Q_PROPERTY(int Step READ Step WRITE SetStep STORED true)
    Q_PROPERTY(unsigned Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(bool Active READ Active WRITE ApplyActive)

public:
    explicit TepRunStr(QWidget* parent = nullptr);
    ~TepRunStr() override;

    // Pixels per tick, kept in one byte as the class library's 1..100 range type is; a written
    // value is used as it is, without a range check.
    int Step() const { return step_; }
    void SetStep(int step) { step_ = static_cast<std::uint8_t>(step); }

    // The timer's interval in milliseconds; takes effect at once.
    unsigned Interval() const { return ScrollTimer->Interval(); }
    void SetInterval(unsigned interval) { ScrollTimer->SetInterval(interval); }

    // Writing true starts the text at the right edge, false stops and wipes it; writing the
    // present value does nothing. Starting throws EOutOfResources when the timer cannot run.
    bool Active() const { return active_; }
    void ApplyActive(bool value);

    TNotifyEvent OnStart;
    TNotifyEvent OnStop;

protected:
    void DrawContent() override;
    virtual void TimerTick(QObject* Sender);
    virtual void DoStart();
    virtual void DoStop();

    // The left edge of the caption as last drawn or about to be drawn, in the control's pixels.
    std::int32_t TextX = 0;

private:
    TTimer* ScrollTimer;
    bool active_ = false;
    std::uint8_t step_ = 10;
};

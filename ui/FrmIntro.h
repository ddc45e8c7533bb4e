#pragma once
// The start window: the splash picture, and after three seconds the six choices of how a run
// begins. It stays loaded, hidden once the game has begun, until the process ends: its timer
// counts the seconds of the whole run, and unloading it writes the settings record back.
#include "ui/Controls.h"

#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>

namespace quib {

class FrmIntro : public Form {
  public:
    explicit FrmIntro(Session& session);
    ~FrmIntro() override;

    void Form_Load() override;
    void Form_Unload() override;
    // No control box: the window cannot be closed.
    void CloseBoxPressed() override {}

    void Timer1_Timer();
    void cmdOK_Click();
    void FinishLoad() override;

    // Timer ticks since the load. Only its reaching 3 matters, so it stops there.
    std::int16_t IntroTicks = 0;

    // A control of the choices. The choices are the only text of the window before the game
    // begins, and the first text to be laid out loads the font database: they are made at the
    // reveal, so that the splash shows without it, or earlier on first use through these
    // members, or when an assistive technology is active (it may read hidden controls).
    template <class T> class Choice {
      public:
        explicit Choice(FrmIntro& intro) : intro_(intro) {}
        T* get() const {
            intro_.MakeChoices();
            return control_;
        }
        T* operator->() const { return get(); }
        operator T*() const { return get(); }

      private:
        friend class FrmIntro;
        FrmIntro& intro_;
        T* control_ = nullptr;
    };
    // The six option buttons, Opt(0) to Opt(5), made with the other choices.
    class Options {
      public:
        explicit Options(FrmIntro& intro) : intro_(intro) {}
        OptionButton* operator[](std::size_t i) const { return all().at(i); }
        auto begin() const { return all().begin(); }
        auto end() const { return all().end(); }

      private:
        friend class FrmIntro;
        const std::array<OptionButton*, 6>& all() const {
            intro_.MakeChoices();
            return controls_;
        }
        FrmIntro& intro_;
        std::array<OptionButton*, 6> controls_{};
    };

    QTimer* Timer1 = nullptr;
    QLabel* imgIntro = nullptr;
    Choice<QGroupBox> fraWahl{*this};
    Options Opt{*this};
    Choice<QPushButton> cmdOK{*this};


  private:
    // Makes the frame, the options and OK, hidden, unless they exist already.
    void MakeChoices();

    // Makes the choices when an assistive technology turns on later.
    struct ScreenReaderWatch;
    std::unique_ptr<ScreenReaderWatch> screenReaderWatch_;
    bool choicesMade_ = false;
};

} // namespace quib

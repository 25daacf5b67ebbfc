#pragma once
// The mnemonic of a check box or radio button (Alt and its underlined letter) reaches it as
// a shortcut event, which the toolkit answers with an animated click that lands a moment
// later: a key pressed right after (Enter, which presses the default button) would act on
// the old state. These buttons take the focus and are clicked at once instead.
#include <QEvent>

class QAbstractButton;

namespace comctl {

// True when `event` is `button`'s own mnemonic and has been answered.
bool click_at_once_on_mnemonic(QAbstractButton* button, QEvent* event);

template <class Button>
class clicked_at_once_by_mnemonic : public Button {
public:
    using Button::Button;

protected:
    bool event(QEvent* event) override { return click_at_once_on_mnemonic(this, event) || Button::event(event); }
};

} // namespace comctl

#include "comctl_mnemonic.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcutEvent>

namespace comctl {

bool click_at_once_on_mnemonic(QAbstractButton* button, QEvent* event)
{
    if (event->type() != QEvent::Shortcut)
        return false;
    const auto* shortcut = static_cast<const QShortcutEvent*>(event);
    // A letter that several controls share only moves the focus among them: the toolkit's way.
    if (shortcut->isAmbiguous() || shortcut->key() != QKeySequence::mnemonic(button->text()))
        return false;
    if (button->isEnabled()) {
        button->setFocus(Qt::ShortcutFocusReason);
        button->click();
    }
    return true;
}

} // namespace comctl

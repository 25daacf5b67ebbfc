/*
 * Keeps a mutex-guarded table that maps each of our windows' widgets to its window_host. The
 * host's constructor fills the table and its destructor empties it, so find_host tells our windows
 * from plain controls on any thread. send_message first moves to the user-interface thread, then
 * offers the message to the attached message map, then to the host's default_proc, and hands any
 * other widget to comctl::control_message. The dialog helpers find controls by an id kept as a
 * widget property, and they read or write text by the widget's kind.
 */
#include "plat_window.h"

#include "comctl_controls.h"
#include "plat_gui_constants.h"
#include "plat_ui_thread.h"
#include "plat_window_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace plat {

namespace {

// Our live windows. Read on any thread (a window handle may be asked about anywhere).
std::mutex windows_lock;
// The table is a function-local static, so it is built on its first call whatever the order of
// static initialization; every caller must hold windows_lock.
std::unordered_map<QWidget*, window_host*>& windows()
{
    static std::unordered_map<QWidget*, window_host*> table;
    return table;
}

// The name of the dynamic property that holds a control's id; set_dlg_ctrl_id writes it, and
// get_dlg_item and get_dlg_ctrl_id read it.
constexpr const char* id_property = "plat_id";

// A text read into a buffer of `capacity` bytes: cut to capacity - 1 bytes, at a character
// boundary so that the cut text stays valid; whole for whole_text.
std::string cut_to_buffer(const QString& text, int capacity)
{
    std::string bytes = text.toLocal8Bit().toStdString();
    if (capacity == whole_text)
        return bytes;
    // Any capacity of 0 or below, other than whole_text, gives an empty text; capacity 5 keeps at
    // most 4 bytes.
    const std::size_t limit = capacity > 0 ? static_cast<std::size_t>(capacity - 1) : 0;
    if (bytes.size() <= limit)
        return bytes;
    std::size_t end = limit;
    // Steps back over bytes of the form 10xxxxxx (UTF-8 continuation bytes). For example, "abcé"
    // is 61 62 63 C3 A9; with capacity 5 the limit is 4, bytes[4] = A9 is a continuation byte, so
    // end becomes 3 and the result is "abc". bytes[end] is always in range because end starts at
    // limit, which is below size.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.resize(end);
    return bytes;
}

} // namespace

// The host is registered for its whole life, so find_host, and so every routed message, only ever
// reaches live hosts.
window_host::window_host(QWidget* widget) : self(widget)
{
    std::lock_guard<std::mutex> guard(windows_lock);
    windows()[widget] = this;
}

window_host::~window_host()
{
    {
        std::lock_guard<std::mutex> guard(windows_lock);
        windows().erase(self);
    }
    // A handle slot that still names this widget is reset to null, so its holder doesn't keep
    // naming a window whose host is gone.
    if (handle_slot != nullptr && *handle_slot == self)
        *handle_slot = nullptr;
}

// Default handling answers 0 to every message that no map handled.
lresult window_host::default_proc(unsigned, wparam, lparam) { return 0; }

window_host* find_host(hwnd window)
{
    std::lock_guard<std::mutex> guard(windows_lock);
    const auto found = windows().find(window);
    return found == windows().end() ? nullptr : found->second;
}

void notify_parent(QWidget* control, unsigned code)
{
    QWidget* parent = get_parent(control);
    if (parent == nullptr)
        return;
    const auto id = static_cast<unsigned>(get_dlg_ctrl_id(control));
    // The control's id goes in the low word and the code in the high word. For example, id 1001
    // (0x3E9) with code 5 gives 0x000503E9. The parent is the nearest ancestor that is a window of
    // ours.
    guarded_dispatch([&] { send_message(parent, WM_COMMAND, make_wparam(id, code), reinterpret_cast<lparam>(control)); });
}

void attach_message_map(hwnd window, message_map* map)
{
    if (window_host* host = find_host(window))
        host->map = map;
}

lresult send_message(hwnd window, unsigned msg, wparam w, lparam l)
{
    if (window == nullptr)
        return 0;
    // The nested call runs on the user-interface thread and takes the path below; the result is
    // copied back through the captured reference.
    if (!on_ui_thread()) {
        lresult result = 0;
        run_on_ui_thread([&] { result = send_message(window, msg, w, l); });
        return result;
    }
    if (window_host* host = find_host(window)) {
        if (host->map != nullptr) {
            lresult result = 0;
            // The map gets the first chance (map id 0); only when it reports the message unhandled
            // does default_proc answer.
            if (host->map->ProcessWindowMessage(window, msg, w, l, result, 0))
                return result;
        }
        return host->default_proc(msg, w, l);
    }
    lresult result = 0;
    // A widget with no host is taken as a control, which answers the control messages itself.
    comctl::control_message(window, msg, w, l, result);
    return result;
}

bool post_message(hwnd window, unsigned msg, wparam w, lparam l)
{
    // Posting to a plain control, to null, or with no user-interface thread is refused at once.
    if (!has_ui_thread() || window == nullptr || find_host(window) == nullptr)
        return false;
    // At delivery, QPointer is null if the widget was deleted meanwhile, and find_host is checked
    // again. Together these drop a message whose window went away after posting.
    QPointer<QWidget> target(window);
    return post_to_ui_thread([target, msg, w, l] {
        if (!target.isNull() && find_host(target.data()) != nullptr)
            guarded_dispatch([&] { send_message(target.data(), msg, w, l); });
    });
}

// Only our windows count, so is_window and destroy_window ignore plain controls.
bool is_window(hwnd window) { return window != nullptr && find_host(window) != nullptr; }

void destroy_window(hwnd window)
{
    if (!is_window(window))
        return;
    if (!on_ui_thread()) {
        run_on_ui_thread([window] { destroy_window(window); });
        return;
    }
    // Deleting the widget also deletes its child widgets, since Qt parents own their children.
    delete window;
}

hwnd get_parent(hwnd window)
{
    if (window == nullptr)
        return nullptr;
    QWidget* parent = window->parentWidget();
    // Intermediate widgets that are not windows of ours, such as containers, are skipped; null
    // comes back when no ancestor is ours.
    while (parent != nullptr && find_host(parent) == nullptr)
        parent = parent->parentWidget();
    return parent;
}

namespace {
// Atomic, so the handler can be set on any thread and is loaded afresh for each failure.
std::atomic<dispatch_failure_handler> failure_handler{nullptr};
} // namespace

void set_dispatch_failure_handler(dispatch_failure_handler handler) { failure_handler.store(handler); }

void guarded_dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        // A throw from the failure handler itself is caught too, so nothing ever leaves
        // guarded_dispatch.
        if (dispatch_failure_handler report = failure_handler.load()) {
            try {
                report(std::current_exception());
            } catch (...) {
                std::fputs("Failure while reporting a failure\n", stderr);
            }
            return;
        }
        try {
            // Rethrowing inside the catch recovers the exception's type, so a std::exception's
            // what() can be printed.
            throw;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        } catch (...) {
            std::fputs("Unknown exception\n", stderr);
        }
    }
}

hwnd get_active_window()
{
    if (!on_ui_thread())
        return nullptr;
    return QApplication::activeWindow();
}

hwnd get_dlg_item(hwnd dialog, int id)
{
    if (dialog == nullptr)
        return nullptr;
    // Breadth first over the dialog's own controls; the pages inside a sheet are windows of
    // their own and keep their controls to themselves.
    QList<QWidget*> level = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The first match in breadth-first order wins, so a shallower control hides a deeper one with
    // the same id. A child that is a window of ours is still tested, but it is not searched into.
    while (!level.isEmpty()) {
        QList<QWidget*> next;
        for (QWidget* child : level) {
            const QVariant value = child->property(id_property);
            if (value.isValid() && value.toInt() == id)
                return child;
            if (find_host(child) == nullptr)
                next += child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        }
        level = next;
    }
    return nullptr;
}

void set_dlg_ctrl_id(QWidget* control, int id) { control->setProperty(id_property, id); }

int get_dlg_ctrl_id(hwnd control)
{
    if (control == nullptr)
        return 0;
    const QVariant value = control->property(id_property);
    // A widget that was never given an id reads 0.
    return value.isValid() ? value.toInt() : 0;
}

bool set_window_text(hwnd window, const std::string& text)
{
    if (window == nullptr)
        return false;
    const QString value = QString::fromLocal8Bit(text.c_str());
    // Our windows and top-level widgets take the text as their title; other controls take it by
    // their kind. get_window_text mirrors this order, so a read gives back what was set.
    if (find_host(window) != nullptr || window->isWindow())
        window->setWindowTitle(value);
    else if (auto* label = qobject_cast<QLabel*>(window))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(window))
        button->setText(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(window))
        edit->setText(value);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(window))
        multi->setPlainText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(window))
        group->setTitle(value);
    else
        window->setWindowTitle(value);
    // Any non-null window reports success.
    return true;
}

std::string get_window_text(hwnd window, int capacity)
{
    if (window == nullptr)
        return std::string();
    QString value;
    if (find_host(window) != nullptr || window->isWindow())
        value = window->windowTitle();
    else if (auto* label = qobject_cast<QLabel*>(window))
        value = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(window))
        value = button->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(window))
        value = edit->text();
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(window))
        value = multi->toPlainText();
    else if (auto* group = qobject_cast<QGroupBox*>(window))
        value = group->title();
    else
        value = window->windowTitle();
    return cut_to_buffer(value, capacity);
}

bool set_dlg_item_text(hwnd dialog, int id, const std::string& text)
{
    return set_window_text(get_dlg_item(dialog, id), text);
}

std::string get_dlg_item_text(hwnd dialog, int id, int capacity)
{
    return get_window_text(get_dlg_item(dialog, id), capacity);
}

bool check_dlg_button(hwnd dialog, int id, int state)
{
    hwnd control = get_dlg_item(dialog, id);
    // A missing id or a control that is no button gives false and sends nothing; `state` travels
    // as wParam.
    if (qobject_cast<QAbstractButton*>(control) == nullptr)
        return false;
    send_message(control, BM_SETCHECK, static_cast<wparam>(state), 0);
    return true;
}

int is_dlg_button_checked(hwnd dialog, int id)
{
    hwnd control = get_dlg_item(dialog, id);
    // A missing id or a control that is no button reads as unchecked.
    if (qobject_cast<QAbstractButton*>(control) == nullptr)
        return BST_UNCHECKED;
    return static_cast<int>(send_message(control, BM_GETCHECK, 0, 0));
}

lresult send_dlg_item_message(hwnd dialog, int id, unsigned msg, wparam w, lparam l)
{
    // An unknown id gives a null window, for which send_message answers 0.
    return send_message(get_dlg_item(dialog, id), msg, w, l);
}

bool enable_window(hwnd window, bool enable)
{
    if (window == nullptr)
        return false;
    const bool was_disabled = !window->isEnabled();
    window->setEnabled(enable);
    // Returns the previous state, not the new one: disabling an enabled control returns false.
    return was_disabled;
}

bool show_window(hwnd window, int command)
{
    if (window == nullptr)
        return false;
    const bool was_visible = !window->isHidden();
    // Every command other than SW_HIDE shows the window. The return value is whether it was shown
    // before, judged by isHidden (hidden explicitly, not by an ancestor).
    window->setVisible(command != SW_HIDE);
    return was_visible;
}

hwnd get_focus()
{
    if (!on_ui_thread())
        return nullptr;
    return QApplication::focusWidget();
}

hwnd set_focus(hwnd window)
{
    // The previous focus widget is returned even when `window` is null and nothing changes.
    QWidget* previous = QApplication::focusWidget();
    if (window != nullptr)
        window->setFocus(Qt::OtherFocusReason);
    return previous;
}

} // namespace plat

#pragma once
// What the wizard program's tests share: a user of their own (home and settings folders
// below a fresh temporary folder), the test documents, and a generated long document.
#include "test_support.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <string>
#include <vector>

namespace wizard_test {

// Points HOME and XDG_CONFIG_HOME below `root`, so each test starts without settings and
// proposes destinations inside a home of its own; the home holds an empty "Documents".
void use_home(const test_support::temp_dir& root);
// The same with the area's home and configuration folder, which its unprivileged child gets.
void use_home(const test_support::unprivileged_area& area);

std::string fixture(const std::string& name);

// A document of `pages` pages; page k holds the line "Page k of N" and a few lines of text.
std::string long_document(int pages);

// The settings as the converter loads them at its next start.
struct stored_settings {
    bool all_present = false;
    bool open_on_exit = true;
    std::string src, dest, pages, password;
};
stored_settings load_settings();
void store_settings(const stored_settings& settings);

// How many form feeds (one per converted page) a text holds.
int page_breaks(const std::string& text);

// The column "planted" of a data-driven test, with a row for each thing that another user
// plants in a sticky folder for a destination: a link to the user's file, a link that leads
// nowhere, a file of theirs. The names are those in the folder.
void add_planted_destination_rows();

// Catches the desktop's open requests for files while it lives, so the tests open nothing.
class open_catcher : public QObject {
    Q_OBJECT
public:
    open_catcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~open_catcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    std::vector<QUrl> requests;
public slots:
    void open(const QUrl& url) { requests.push_back(url); }
};

} // namespace wizard_test

/*
 * Gives each GUI test its own user and data. The folders and environment are set up for the test's
 * home, fixture paths are built, and a multi-page PDF is generated. The converter's stored
 * settings are read and written through a converter that lives only for the call. store_settings
 * only sets fields and saves nothing itself, so the values reach the store when that converter
 * ends.
 */
#include "wizard_program_support.h"

// Qt's headers come first: the PDF library's headers define macros that clash with its names.
#include <QSettings>
#include <QTest>

#include "minimal_pdf.h"
#include "quillet_convertor.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace wizard_test {

namespace {

void use_home(const std::filesystem::path& home, const std::filesystem::path& config_folder)
{
    std::filesystem::create_directories(home / "Documents");
    std::filesystem::create_directories(config_folder);
    // The last argument 1 overwrites HOME left by an earlier test in the same process.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_folder.c_str(), 1);
    // Qt keeps the file dialog's history in settings whose folder it takes from the
    // environment once per program; they move with the test's home, not stay in the first one.
    const QString config = QString::fromStdString(config_folder.string());
    // Both formats are redirected, so settings land in the test's config folder whichever format
    // Qt uses.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}

} // namespace

void use_home(const test_support::temp_dir& root) { use_home(root.path() / "home", root.path() / "config"); }

void use_home(const test_support::unprivileged_area& area) { use_home(area.home(), area.config()); }

std::string fixture(const std::string& name) { return std::string(QLT_FIXTURES_DIR) + "/" + name; }

std::string long_document(int pages)
{
    minimal_pdf::document doc;
    // The pages run from 1 to `pages` inclusive, so zero or less renders a document with no pages;
    // for 4, page 2 reads "Page 2 of 4".
    for (int k = 1; k <= pages; ++k)
        doc.pages.push_back(minimal_pdf::text_page({"Page " + std::to_string(k) + " of " + std::to_string(pages),
                                                    "The quick brown fox jumps over the lazy dog.",
                                                    "Pack my box with five dozen liquor jugs."}));
    return minimal_pdf::render(doc);
}

stored_settings load_settings()
{
    quillet_convertor converter;
    stored_settings result;
    result.all_present = converter.serialize(false);
    result.open_on_exit = converter.open_on_exit;
    result.src = converter.src;
    result.dest = converter.dest;
    result.pages = converter.pages;
    result.password = converter.password;
    return result;
}

void store_settings(const stored_settings& settings)
{
    quillet_convertor converter;
    converter.open_on_exit = settings.open_on_exit;
    converter.src = settings.src;
    converter.dest = settings.dest;
    // The range goes through set_page_range, not plain assignment like the other fields.
    converter.set_page_range(settings.pages);
    converter.password = settings.password;
}

void add_planted_destination_rows()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("a link to the user's file") << "to-mine.txt";
    QTest::newRow("a link that leads nowhere") << "dangling.txt";
    QTest::newRow("a file of theirs") << "planted.txt";
}

// The count is cast to int; a text with no form feeds gives 0.
int page_breaks(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\f')); }

} // namespace wizard_test

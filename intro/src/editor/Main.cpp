// The demonstration program: the editor of the data sets in "intro.dat" beside the program.
// `intro --screenshot FILE` renders the window offscreen into a PNG file instead, for machines
// without a display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "DataSetFile.h"
#include "EditorWindow.h"
#include "MessageSeam.h"
#include "ProgramIcon.h"

namespace {

// Exit codes that let a calling script tell a wrong command line and a missing display from
// EXIT_FAILURE.
constexpr int kUsageError = 2;
constexpr int kNoWindow = 3;

struct Options {
    bool valid = true;
    const char *screenshot = nullptr;  // render offscreen into this file
};

// Accepts no argument at all, or exactly the option and a file name. `--screenshot` alone makes
// argc 2 and is therefore invalid.
Options ParseOptions(int argc, char **argv) {
    Options options;
    if (argc == 3 && std::strcmp(argv[1], "--screenshot") == 0) {
        options.screenshot = argv[2];
    } else if (argc != 1) {
        options.valid = false;
    }
    return options;
}

// A variable that is set but empty counts as not set.
bool IsSet(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool HasDisplay() {
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

int NoDisplay(const char *why) {
    std::fprintf(stderr,
                 "intro: the window cannot be created: %s.\n"
                 "Run 'intro --screenshot FILE.png' to render it offscreen instead.\n",
                 why);
    return kNoWindow;
}

int RenderOffscreen(const char *path) {
    intro::DataSetFile file;
    intro::StandardErrorSeam messages;
    intro::EditorWindow window(file, messages);
    if (window.Start() != 0) return EXIT_FAILURE;
    window.show();
    // Lets the pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(path), "PNG")) {
        std::fprintf(stderr, "intro: cannot write the picture to %s\n", path);
        return EXIT_FAILURE;
    }
    // Standard output carries just the absolute path of the picture; failures go to standard
    // error.
    std::printf("%s\n",
                QDir(QString::fromLocal8Bit(path)).absolutePath().toLocal8Bit().constData());
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char **argv) {
    const Options options = ParseOptions(argc, argv);
    if (!options.valid) {
        std::fprintf(stderr, "usage: intro [--screenshot FILE.png]\n");
        return kUsageError;
    }
    // Qt chooses its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    if (options.screenshot != nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Checked before QApplication exists, because Qt ends the process itself when it cannot
    // connect to a display.
    if (options.screenshot == nullptr && !HasDisplay()) {
        return NoDisplay("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    }
    QApplication application(argc, argv);
    application.setWindowIcon(intro::ProgramIcon());
    if (options.screenshot != nullptr) return RenderOffscreen(options.screenshot);
    const QString platform = QApplication::platformName();
    // QT_QPA_PLATFORM passes HasDisplay with any value, so a platform that shows nothing is caught
    // here; a modal message box there would wait for a click that nobody can make.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        return NoDisplay("the window system renders offscreen");
    }

    // The window is declared after the file and the seam it is given, so it is destroyed before
    // them.
    intro::DataSetFile file;
    intro::MessageBoxSeam messages;
    intro::EditorWindow window(file, messages);
    if (window.Start() != 0) return EXIT_FAILURE;
    window.show();
    return QApplication::exec();
}

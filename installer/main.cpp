// perchfix: replaces the control module and the IO modules of an installed host with the
// copies in the working folder and registers the control module again.
//
//   perchfix [--target DIR]          the form; the fix runs when its button is pressed
//   perchfix --run [--target DIR]    the fix at once, without a window: the memo's lines on
//                                    standard output, the boxes' texts on standard error; exit
//                                    0 only when every step worked (for install scripts)
//
// The target folder is /opt/tui unless PERCHFIX_TARGET or --target names another.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/fix_procedure.h"
#include "installer/form1.h"

#ifndef PERCHFIX_CONTACT
#define PERCHFIX_CONTACT "the Warblex maintainers"
#endif

namespace {

using warblex::installer::FixReporter;
using warblex::installer::FixSettings;

// The registration tool installed beside this program, else the one on the PATH.
std::string RegistrationToolBesideMe() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<size_t>(n));
        const size_t slash = path.rfind('/');
        std::string beside = path.substr(0, slash + 1) + "warblex-regsvr";
        if (::access(beside.c_str(), X_OK) == 0)
            return beside;
    }
    return "warblex-regsvr";
}

class ConsoleReporter : public FixReporter {
  public:
    void Log(const std::string& line) override { std::printf("%s\n", line.c_str()); }
    void ErrorBox(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void InformationBox(const std::string& text) override { std::printf("%s\n", text.c_str()); }
};

int Usage() {
    std::fprintf(stderr, "usage: perchfix [--run] [--target DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    FixSettings settings;
    settings.registrationTool = RegistrationToolBesideMe();
    settings.contactAddress = PERCHFIX_CONTACT;
    if (const char* target = std::getenv("PERCHFIX_TARGET"); target != nullptr && *target != '\0')
        settings.targetFolder = target;
    bool runAtOnce = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--run") == 0) {
            runAtOnce = true;
        } else if (std::strcmp(argv[i], "--target") == 0 && i + 1 < argc) {
            settings.targetFolder = argv[++i];
        } else {
            return Usage();
        }
    }
    if (runAtOnce) {
        ConsoleReporter reporter;
        return warblex::installer::RunFix(settings, reporter) ? 0 : 1;
    }
    QApplication application(argc, argv);
    warblex::installer::ModalMessageBoxes boxes;
    warblex::installer::TForm1 form(settings, boxes);
    form.show();
    return application.exec();
}

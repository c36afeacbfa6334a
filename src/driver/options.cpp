// The command line: nothing, --help or --version, and no more but a "--" that ends the options.
// They are not the dialogue: plain lines ending with LF, in the program's language, with no
// byte outside ASCII.
#include "driver/options.h"

#include "core/destination.h"
#include "core/failure.h"
#include "core/program.h"

#include <string>

namespace tumbril::driver {

namespace {

constexpr std::string_view usage =
    "Uso: " TUMBRIL_PROGRAM_NAME
    " [--help | --version]\n"
    "\n"
    "Calcola le distribuzioni di un lancio di N dadi uguali con F facce: quante volte\n"
    "esce ogni somma e, per ogni valore k, quanti lanci hanno almeno un dado maggiore\n"
    "o uguale a k. Lancia i dadi a caso (modo statistico, 0) oppure percorre tutte le\n"
    "F^N combinazioni (modo sistematico, 1).\n"
    "\n"
    "Le domande vengono poste sullo standard input, una risposta per riga. I risultati\n"
    "vanno in results.txt (per valore) e sum_results.txt (per somma), nella cartella\n"
    "corrente.\n"
    "\n"
    "  -h, --help       mostra questo aiuto ed esce\n"
    "  -V, --version    mostra la versione ed esce\n"
    "\n"
    "Manuale: man " TUMBRIL_PROGRAM_NAME "\n";

// What --version prints: the version as the build knows it, then the lane path.
constexpr std::string_view version_line = TUMBRIL_PROGRAM_NAME " " TUMBRIL_VERSION "\n";
constexpr std::string_view lane_path_label = "corsie: ";

}  // namespace

std::optional<int> run_option(int argument_count, char** arguments, std::string_view lane_path) {
    int next = 1;
    const auto more = [&] { return next < argument_count && arguments[next] != nullptr; };
    const auto is_end_of_options = [&] { return std::string_view(arguments[next]) == "--"; };
    std::string text;
    if (more() && !is_end_of_options()) {
        const std::string_view option = arguments[next++];
        if (option == "--help" || option == "-h")
            text = usage;
        else if (option == "--version" || option == "-V")
            text = std::string(version_line) + std::string(lane_path_label) +
                   std::string(lane_path) + "\n";
        else
            core::fail_on_argument(option);
    }
    // "--" ends the options; every word after it is an operand, and the program takes none.
    if (more() && is_end_of_options()) ++next;
    // An option takes nothing after it: what follows is a mistake, not something to ignore.
    if (more()) core::fail_on_argument(arguments[next]);
    if (text.empty()) return std::nullopt;
    core::Destination out = core::Destination::console();
    out.append(text.data(), text.size());
    out.close();
    return 0;
}

}  // namespace tumbril::driver

// What the program writes around its runs, byte for byte: banner, prompts, header lines.
#ifndef TUMBRIL_TESTS_DIALOGUE_TEXTS_H
#define TUMBRIL_TESTS_DIALOGUE_TEXTS_H

#include <string>

// Fixed texts the end-to-end tests compare byte for byte with captured output; the dialogue
// strings are joined from these pieces at initialization, so the pieces must stay defined first.
inline const std::string banner =
    " ==============================================================================\r\n"
    "                  Tumbrilcoxast v1.0 by Merrowfaldine \r\n"
    " ==============================================================================\r\n";
// No prompt ends its line, and typed replies are not in the captured output, so a repeated
// question follows directly on the same line.
inline const std::string mode_prompt = "               Modo (stat = 0, sist = 1) >> ";
inline const std::string random_prompt = "                  Dimmi un numero a caso >> ";
inline const std::string throws_prompt = " Dimmi quanti lanci devo fare (0 = auto) >> ";
inline const std::string dice_prompt = "               Quanti dadi devo lanciare >> ";
inline const std::string faces_prompt = "                 Quante facce ha il dado >> ";
inline const std::string at_least_header =
    "Maggiore o uguale di       Casi ottenuti         Probabilit\xE0           Punteggio\r\n";
inline const std::string sum_header =
    "               Somma       Casi ottenuti         Probabilit\xE0           Punteggio\r\n";

// Everything standard output holds before the first throw, by mode.
inline const std::string systematic_dialogue = banner + mode_prompt + dice_prompt + faces_prompt;
inline const std::string statistical_dialogue =
    banner + mode_prompt + random_prompt + throws_prompt + dice_prompt + faces_prompt;

#endif

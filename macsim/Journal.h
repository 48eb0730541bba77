// What a program did outside itself, for a test that runs it as a process of its own and
// cannot read macsim's records in memory (macsim::LaunchedApplications, SentAppleEvents):
// when MACSIM_JOURNAL names a host file, every such act is appended to it as one line,
// fields separated by a tab ('\t', '\n' and '\\' inside a field written as \t, \n, \\):
//
//   launch       APPLICATION-PATH
//   apple-event  CLASS+ID ("aevtodoc")  TARGET  DOCUMENT...
//   window-text  TITLE  TEXT             (the script's read-text)
//
// TARGET is an application signature's four characters ("MACS"), else the descriptor type's
// four characters, ':' and its bytes in hexadecimal. Each line is written with one append,
// so the lines of several processes never mix.
#pragma once

#include <string>
#include <vector>

namespace macsim {

void JournalAct(const std::vector<std::string>& fields);

}  // namespace macsim

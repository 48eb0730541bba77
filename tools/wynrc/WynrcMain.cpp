// wynrc: compiles the resource source of one language into its resource files.
#include "ResourceScript.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wynrc <resource source> <output base>\n"
                             "writes <output base>.erb and <output base>.erf\n");
        return 2;
    }
    wynrc::ResourceScript script;
    std::string error;
    if (!script.Parse(argv[1], error) || !script.Compile(argv[2], error)) {
        std::fprintf(stderr, "wynrc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

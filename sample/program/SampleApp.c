/* The sample product's application: prints its name, version and the arguments it was
 * started with, so a launch by the installer can be seen in a log. */
#include <stdio.h>

int main(int argc, char** argv)
{
    printf("Wyn Sample 1.0");
    for (int i = 1; i < argc; ++i)
        printf(" %s", argv[i]);
    printf("\n");
    return 0;
}

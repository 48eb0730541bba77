/* The extra installer in the sample's run-after folder: it only says that it ran. */
#include <stdio.h>

int main(void)
{
    printf("Wyn Sample extras installed\n");
    return 0;
}

/* Stands in for the system information program in the Wine tests: leaves a
 * file named after itself with ".ran" added, then ends. */
#include <stdio.h>
#include <windows.h>

int main(void)
{
    char path[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    lstrcatA(path, ".ran");
    FILE *marker = fopen(path, "w");
    if (!marker)
        return 1;
    fputs("ran\n", marker);
    fclose(marker);
    return 0;
}

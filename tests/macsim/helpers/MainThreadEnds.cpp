// A program whose main thread ends while another of its threads runs on, as a program that
// hands all its work to threads may: /proc then shows it as a zombie, though it runs. Once
// its main thread has ended, it writes its process id into the file named by its argument,
// and runs until a signal ends it.
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace {

// The state letter of this process, as /proc shows it: its main thread's.
char State()
{
    char text[512];
    const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd < 0 ? -1 : read(fd, text, sizeof text);
    if (fd >= 0)
        close(fd);
    const std::string stat(text, n > 0 ? size_t(n) : 0);
    const size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() ? stat[name + 2] : 0;
}

void* RunOn(void* file)
{
    while (State() != 'Z')
        usleep(1000);
    const std::string pid = std::to_string(getpid()) + "\n";
    const int fd = open(static_cast<const char*>(file), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, pid.data(), pid.size()) != ssize_t(pid.size()))
        _exit(1);
    close(fd);
    for (;;)
        pause();
}

}  // namespace

int main(int argc, char** argv)
{
    pthread_t other;
    if (argc != 2 || pthread_create(&other, nullptr, RunOn, argv[1]) != 0)
        return 2;
    pthread_exit(nullptr);
}

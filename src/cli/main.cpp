#include <cstdio>
int main() {
    std::puts("kestrome-convert FROM TO [options] [FILE ...]");
    return 0;
}

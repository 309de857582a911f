#include <cstdio>
int main() { std::puts("tavik.native: starting"); return 0; }

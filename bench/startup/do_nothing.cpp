// A C++ program that does nothing: the floor for the start-up benchmark
// (the loader, the C and C++ runtimes, process creation).
int main() { return 0; }

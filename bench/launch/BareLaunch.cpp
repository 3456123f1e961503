// The yardstick of the launch benchmark: a process that loads the libraries the app loads at its
// start, and does nothing.
int main() {
    return 0;
}

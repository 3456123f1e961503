// The yardstick of the launch benchmark: a process that loads the app's libraries other than
// those for reading and writing pictures, and does nothing.
int main() {
    return 0;
}

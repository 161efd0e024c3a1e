// Standalone fake tracker: grows into the in-memory tracker used by the demo.
int main() { return 0; }

// The stub program of the link check: linked with every object of one layer and the layers
// below it, so that a call from that layer to one above it fails to link.
int main() { return 0; }

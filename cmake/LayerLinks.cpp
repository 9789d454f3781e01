// The program that checks a layer's library links against the layers below it alone: it
// calls nothing, and the build links every object of the layer into it.
int main() {
    return 0;
}

// Carries a version record of its own (2.5.0.0, no Comments) for the
// version-reading tests; it is read, never run.
int main()
{
    return 0;
}

/* A driver manager that lacks most entry points, for the load failure of the layer's binding. */
short SQLAllocHandle(short type, void *input, void **output)
{
    (void)type;
    (void)input;
    (void)output;
    return -1;
}

# The weight maps of the arm's bones, in the order the scene adds them.
Lower
Upper

#include "shell/headless/headless.hpp"

int main() { qm::run_headless(); }

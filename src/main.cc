#include <string>
#include <vector>

#include "app/startup.h"

int main(int argc, char** argv) {
  return vy::app::Main(std::vector<std::string>(argv, argv + argc));
}

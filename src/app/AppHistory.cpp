#include "app/App.h"

// Loading the chart's history.
namespace glucolamp {

void App::loadHistory() {}

}  // namespace glucolamp

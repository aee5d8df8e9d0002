#include "app/model/Model3D.h"

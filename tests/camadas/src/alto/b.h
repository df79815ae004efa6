#pragma once
#include "baixo/a.h"
#include "alto/c.h"
#include <QString>
#include "sem_pasta.h"

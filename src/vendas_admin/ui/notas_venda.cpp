#include "vendas_admin/ui/notas_venda.h"

/*
 * Holds the program's single sale context, built on first use.
 */
#include "vendas/contexto.h"

namespace vendas {

ContextoVenda& contextoVenda() {
    static ContextoVenda c;
    return c;
}

}  // namespace vendas

// Terms shared by the business-rule files: blank and filled texts, the layout version, the message line.
#pragma once

#include "nfe/modelo.h"
#include "nfe/textos.h"

#include <QString>

namespace nfe::regras {

inline const QString kQuebraRegras = QStringLiteral("\r\n");

// Blank: nothing left once blanks and control characters are cut from both ends.
inline bool branco(const QString& s) { return Aparar(s).isEmpty(); }
inline bool preenchido(const QString& s) { return !branco(s); }
inline bool versao4(const TNFe& n) { return n.infNFe.VersaoCentesimos() >= 400; }

inline void acrescentar(QString& E, const char* mensagem) {
    E += QString::fromUtf8(mensagem);
    E += kQuebraRegras;
}

}  // namespace nfe::regras

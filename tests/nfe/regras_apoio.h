// Helpers of the business-rule tests: a table of small models, each checked for how often one rule broke.
#pragma once

#include "nfe/modelo.h"
#include "nfe/regras_negocio.h"
#include "support/impressao_qt.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace teste {

// The run starts at this instant; the service takes the note as received 300 seconds later.
inline const nfe::DataHora kInicio(2026, 12, 16, 12, 0, 0);
inline nfe::DataHora segundosDoInicio(std::int64_t s) {
    return nfe::DataHora::deMilissegundos(kInicio.milissegundos() + s * 1000);
}
inline nfe::Moeda centavos(std::int64_t n) { return nfe::Moeda::deDecimilesimos(n * 100); }

// How many lines of the rules' text carry that code.
inline int vezes(const QString& texto, const char* codigo) {
    const QString prefixo = QString::fromLatin1(codigo) + u'-';
    int n = 0;
    for (const QString& linha : texto.split(QStringLiteral("\r\n")))
        n += linha.startsWith(prefixo) ? 1 : 0;
    return n;
}

struct CasoRegra {
    const char* nome;
    int modelo;
    std::function<void(nfe::TNFe&, nfe::ConfiguracaoRegras&)> montar;
    const char* codigo;
    int esperado;
};

// Each case starts from an empty layout-4.00 model of its model number and sets only what the rule reads.
inline void verificarCasos(const std::vector<CasoRegra>& casos) {
    for (const auto& c : casos) {
        nfe::TNFe n;
        n.infNFe.setVersao(4.0);
        n.Ide.modelo = c.modelo;
        nfe::ConfiguracaoRegras conf;
        c.montar(n, conf);
        const QString texto = nfe::RegrasDeNegocioQuebradas(n, conf, kInicio, true);
        EXPECT_EQ(vezes(texto, c.codigo), c.esperado) << c.nome << "\n" << texto.toStdString();
        EXPECT_TRUE(texto.isEmpty() || texto.endsWith(QStringLiteral("\r\n"))) << c.nome;
    }
}

inline nfe::TDetCollectionItem& novoItem(nfe::TNFe& n) {
    auto& d = n.Det.New();
    d.Prod.nItem = n.Det.Count();
    return d;
}

}  // namespace teste

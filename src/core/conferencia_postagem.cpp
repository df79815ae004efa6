// The input checks shared by every posting.
#include "core/conferencia_postagem.h"

#include <cmath>

namespace core {

// NaN and infinities fail here too; the bound is exclusive and applies to both signs.
bool cabeNaColuna(double v) { return std::isfinite(v) && std::fabs(v) < 900000000000.0; }

// The same limit counted in ten-thousandths: 9000000000000000 / 10000 = 900000000000.
bool cabeNaColuna(Moeda v) { return v.dm > -9000000000000000 && v.dm < 9000000000000000; }

void recusarForaDoLimite(const QString& campo) {
    throw RecusaPostagem(QStringLiteral("O valor de %1 está fora do limite aceito!").arg(campo));
}

void conferirValores(const std::vector<CampoValor>& campos) {
    for (const auto& [nome, valor] : campos)
        if (!cabeNaColuna(valor))
            recusarForaDoLimite(nome);
}

// Range is checked over the whole list before any sign, so an out-of-range value is reported
// first; zero passes.
void conferirMeios(const std::vector<CampoValor>& meios) {
    conferirValores(meios);
    for (const auto& [nome, valor] : meios)
        if (valor < Moeda())
            throw RecusaPostagem(QStringLiteral("O valor de %1 não pode ser negativo! Favor verificar!").arg(nome));
}

void conferirQuantidade(double qtde, const QString& onde) {
    if (!cabeNaColuna(qtde))
        throw RecusaPostagem(QStringLiteral("A quantidade %1 está fora do limite aceito!").arg(onde));
}

void conferirSomaPagamentos(Moeda total, const std::vector<CampoValor>& meios, const QString& mensagem,
                            bool exata) {
    conferirValores(meios);
    Moeda soma;
    for (const auto& m : meios)
        soma += m.second;  // within range, each: the sum of a posting's few means cannot leave the type
    // Positive when the means fall short. Up to 0.0010 is tolerated: for 100.00, 99.999 passes and
    // 99.99 is refused. An excess such as 100.01 is refused only with `exata`.
    const Moeda falta = total - soma;
    if (falta > Moeda::deDecimilesimos(10) || (exata && falta < -Moeda::deDecimilesimos(10)))
        throw RecusaPostagem(mensagem);
}

// With nothing on credit the lines are not examined at all.
void conferirPlano(Moeda aPrazo, const std::vector<Moeda>& linhas, const QString& mensagem) {
    if (aPrazo <= Moeda())
        return;
    Moeda soma;
    for (const Moeda l : linhas) {
        if (!cabeNaColuna(l) || l <= Moeda())
            throw RecusaPostagem(mensagem);
        soma += l;
        // Tested after each addition, so the running sum stays bounded however many lines come.
        if (!cabeNaColuna(soma))
            throw RecusaPostagem(mensagem);
    }
    // Only a shortfall is refused. The empty test matters for an `aPrazo` of 0.0010 or less, which
    // the tolerance alone would let through.
    if (linhas.empty() || soma < aPrazo - Moeda::deDecimilesimos(10))
        throw RecusaPostagem(mensagem);
}

// `tabela` becomes part of the SQL text, while `codigo` is bound as a parameter.
void exigirCodigo(db::Conexao& conexao, const char* tabela, const QString& codigo, const char* nome) {
    // prepared once for the connection: every posting checks its client and desk
    db::Consulta& q = conexao.preparada(QStringLiteral("select 1 from %1 where CODIGO = :C").arg(QLatin1String(tabela)));
    q.param(0, codigo);
    const bool existe = q.proxima();
    // Closed before the throw, so the shared statement is released on both outcomes.
    q.fechar();
    if (!existe)
        throw RecusaPostagem(QStringLiteral("%1 %2 não encontrado!").arg(QString::fromUtf8(nome), codigo));
}

}  // namespace core

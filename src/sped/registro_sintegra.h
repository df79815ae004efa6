// What the Sintegra run lends each register that reads the work tables, and
// the argument and error-block texts those registers share.
#pragma once

#include "core/numeros.h"
#include "db/conexao.h"
#include "sped/formatador_sintegra.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sped {

// The registers read in the transaction that built the work tables, which
// holds the build's lock until the file is written: another workstation's
// build cannot change the tables under them.
struct ContextoRegistro {
    db::Transacao& transacao;
    QDate inicio, fim;  // the period, first and last day inclusive
    FormatadorSintegra& formatador;
    // The run's line writer: true when the answer was a line and went to the file.
    std::function<bool(const QString& resposta)> gravar;
    // Esc seen; a register stops at once when it answers true.
    std::function<bool()> interrompido;
    // Register 75 goes out only when register 53 or 54 ran; the run clears it when the generation starts.
    bool registro75 = false;
    // The invoices with a refused line, each once, in the order met: the run names them at its end.
    QStringList notasRecusadas{};
};

// A register of the run's steps 3 to 15: the run's error text, accepted and refused
// counts lent by reference; true when none of its lines was refused.
using RegistroSintegra = std::function<bool(ContextoRegistro& contexto, QString& erro, int& aceitos, int& recusados)>;

// The formatter's answer handed to the line writer and counted: a refused
// line appends `bloco()` to `erro` and makes `resultado` false.
void entregarLinha(ContextoRegistro& contexto, const QString& resposta, const std::function<QString()>& bloco,
                   QString& erro, int& aceitos, int& recusados, bool& resultado);
// The same for a line of an invoice: a refusal also names the invoice in `notasRecusadas`.
void entregarLinha(ContextoRegistro& contexto, const QString& resposta, const QString& nota,
                   const std::function<QString()>& bloco, QString& erro, int& aceitos, int& recusados,
                   bool& resultado);

// The period bound to :INICIO and :DEPOIS, for "DATA >= :INICIO and DATA <
// :DEPOIS": the day after the last one closes the range, so rows of the last
// day with a time of day count.
void vincularPeriodo(db::Consulta& consulta, const ContextoRegistro& contexto);

// A row kept once its cursor has moved on, read with the query's own
// conversions (a number column comes as the engine's double).
class LinhaSintegra {
public:
    using Colunas = std::shared_ptr<const QHash<QString, int>>;
    // The names of the query's columns, upper case, by position.
    static Colunas colunasDe(const db::Consulta& consulta);
    LinhaSintegra(const db::Consulta& consulta, Colunas colunas);

    const QVariant& valor(int i) const { return valores_[static_cast<size_t>(i)]; }
    int colunas() const { return static_cast<int>(valores_.size()); }
    bool ehNulo(const QString& coluna) const { return valor(coluna).isNull(); }
    QString texto(const QString& coluna) const;
    double real(const QString& coluna) const { return valor(coluna).toDouble(); }
    core::Moeda moeda(const QString& coluna) const;
    QDate data(const QString& coluna) const;
    QDateTime dataHora(const QString& coluna) const;

private:
    const QVariant& valor(const QString& coluna) const;
    Colunas colunas_;
    std::vector<QVariant> valores_;
};

// The distinct rows of a query ordered by `chaves` (its leading sort
// columns), as "group by" every column with that order gave them: rows alike
// in the keys come together from the engine; among them identical rows give
// one, and the others follow in the order of their columns (texts compared
// as the engine does, trailing blanks ignored; NULL first).
class LinhasDistintas {
public:
    LinhasDistintas(db::Consulta& consulta, const QStringList& chaves);
    // The next row; false after the last.
    bool proxima();
    const LinhaSintegra& linha() const { return grupo_[posicao_]; }

private:
    bool mesmasChaves(const LinhaSintegra& a, const LinhaSintegra& b) const;
    db::Consulta& consulta_;
    QStringList nomesChaves_;
    LinhaSintegra::Colunas colunas_;
    std::vector<int> chaves_;
    std::vector<LinhaSintegra> grupo_;
    std::optional<LinhaSintegra> seguinte_;
    size_t posicao_ = 0;
    bool fim_ = false;
};

// Two values of one column in the engine's order: NULL first, texts padded
// with blanks; negative, zero or positive.
int compararValores(const QVariant& a, const QVariant& b);

// A money column as the formatter takes it: rounded to the currency's four
// decimals, then to two, "," before the cents, no thousands ("1234,50",
// "0,00", "-12,50"); NULL is 0,00.
template <class Linha>
QString textoValor(const Linha& linha, const QString& coluna) {
    return linha.moeda(coluna).texto(2, u',');
}
// A quantity likewise with three decimals ("1,500").
template <class Linha>
QString textoQuantidade(const Linha& linha, const QString& coluna) {
    return linha.moeda(coluna).texto(3, u',');
}
// A number column as the error blocks show it: up to 15 significant digits,
// "," as separator, empty for NULL.
template <class Linha>
QString textoNumero(const Linha& linha, const QString& coluna) {
    return linha.ehNulo(coluna) ? QString() : core::FloatToStr(linha.real(coluna));
}
// An ICMS rate as the error blocks show it: times 100 ("1800" for 18).
template <class Linha>
QString textoAliquota(const Linha& linha, const QString& coluna) {
    return core::FloatToStr(linha.real(coluna) * 100);
}

// A partner's state registration as the file declares it: without its mask,
// "ISENTO" when there is none.
QString ieSintegra(const QString& ie);

// A work-table row's client (`c000007`: CPF as stored, no IE) or supplier
// (`c000009`: CNPJ and IE as stored).
struct ParceiroSintegra {
    QString documento, ie, uf, nome;
};

// The partners of the rows, read once per code (the table's code is the
// row's integer left-filled with "0" to six); a code that finds no row gives
// empty texts and the formatter judges the line.
class ParceirosSintegra {
public:
    ParceirosSintegra(db::Transacao& transacao, bool fornecedor);
    const ParceiroSintegra& ler(const QString& codigoCliente);

private:
    db::Consulta consulta_;
    QHash<QString, ParceiroSintegra> lidos_;
};

// An invoice number as the registers pass it: its last seven characters, blanks around them removed.
QString numeroNotaRegistro(const QString& numero);

// An error block: a carriage return, the 78-character header (`titulo`
// filled with "-"), each line followed by a carriage return, and 78 "-".
QString blocoErroRegistro(const QString& titulo, const QStringList& linhas);

}  // namespace sped

// The pipe-separated text files an outside NF-e emitter imports: one output
// invoice (note layout "1.10"), the carriers ("TRANSPORTADOR.txt") and the
// products ("PRODUTO.txt", registration layout "1.01").
#pragma once

#include "core/erro.h"
#include "moeda/moeda.h"

#include <QDate>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace db {
class Conexao;
}

namespace fiscal {

// The field formats of the files. Decimals use "." and no thousands; the
// value is rounded to its decimals half away from zero first.
QString decimalPonto(core::Moeda v, int casas);      // D2/D3/D4: zero or negative gives ""
QString decimalPontoZero(core::Moeda v);             // Z2: "0.00" for zero, the sign kept
QString dataTxt(const QDate& d);                     // yyyy-mm-dd; no date gives ""
QString apenasNumeros(const QString& t);             // the digits 0 to 9 only
QString codigoIbgeDaUf(const QString& uf);           // "35" for "SP"; any other text (also "sp") gives ""

// One carrier of the carrier file.
struct ParticipanteTxt {
    QString tipo;  // "CNPJ" or "CPF"
    QString documento, nome, inscricao, endereco, cidade, uf;
};

// One product of the product file, the values of its I, M, O and N lines.
struct ProdutoTxt {
    QString codigo, descricao, codBarra, texto4, texto5, texto6, unidade;
    core::Moeda preco;
    QString texto9, texto10;
    double numero11 = 0, numero12 = 0;
    int flagM = 0;
    QString o1, o2, o3;  // the O line exists only when one is not empty
    QString cst;
    int inteiro2 = 0, inteiro3 = 1;
    double aliquota = 0, numero5 = 0;
    QString texto6N;
    double numero7 = 0, numero8 = 0;
};

struct EnderecoTxt {
    QString logradouro, numero, complemento, bairro, codMunicipio, cidade, uf, cep, telefone;
};

// The note's identification, emitter and recipient.
struct CabecalhoNotaTxt {
    int quantidadeNotas = 1;
    QString ufEmitente, naturezaOperacao;
    int indicadorPagamento = 0;
    QString modelo = QStringLiteral("55"), serie = QStringLiteral("001"), numero;
    QDate emissao, saida;
    int tipo = 1;
    qint64 municipio = 0;
    int finalidade = 1;
    QString emitenteNome, emitenteInscricao, emitenteCnpj;
    EnderecoTxt emitente;
    QString destinatarioNome, destinatarioInscricao, destinatarioCnpj, destinatarioCpf;
    EnderecoTxt destinatario;
};

struct ItemNotaTxt {
    int numero = 0;
    QString codProduto, codBarra, descricao, ncm, cfop, unidade;
    double qtde = 0;
    core::Moeda unitario, total, frete, seguro, desconto;
    QString cst;
    // ICMS: rates and reductions are percents
    core::Moeda baseIcms, valorIcms, baseSt, valorSt;
    double aliquotaIcms = 0, reducaoBase = 0, mva = 0, reducaoSt = 0, aliquotaSt = 0;
    double aliquotaPis = 0, aliquotaCofins = 0;
    core::Moeda basePis, valorPis, baseCofins, valorCofins;
};

struct TotaisNotaTxt {
    int modalidadeFrete = 0;
    core::Moeda baseIcms, valorIcms, baseSt, valorSt, produtos, frete, seguro, desconto, ipi, pis, cofins, outras,
        total;
    QString transportadorNome, transportadorInscricao, transportadorEndereco, transportadorUf, transportadorCidade,
        transportadorCnpj, transportadorCpf, placa, placaUf;
    double volumes = 0;
    QString especie, marca, numeracao;
    double pesoLiquido = 0, pesoBruto = 0;
};

// One export at a time, as the outside emitter's files are made: start, add
// or write in order, end. Every file is single-byte Windows-1252 with CR LF
// after each line, written under a temporary name and put in place only by
// its end operation, so a failed export never leaves half a file. A "|", CR
// or LF inside a value becomes a blank: the emitter would split the record
// on it. An operation out of order does nothing and gives false.
class ExportacaoNFeTxt {
public:
    ExportacaoNFeTxt();
    ~ExportacaoNFeTxt();

    bool participanteInicio(const QString& arquivo);
    bool participanteAdicionar(const ParticipanteTxt& p);
    // Writes the file; a file that cannot be written raises core::Erro.
    bool participanteFim();

    bool produtoInicio(const QString& arquivo);
    bool produtoAdicionar(const ProdutoTxt& p);
    bool produtoFim();

    bool notaInicio(const QString& arquivo);
    bool nota(const CabecalhoNotaTxt& c);
    bool notaItem(const ItemNotaTxt& i);
    bool notaTotais(const TotaisNotaTxt& t);
    bool notaFatura(const QString& numero, core::Moeda valor, core::Moeda desconto, core::Moeda liquido);
    bool notaDuplicata(const QString& numero, const QDate& vencimento, core::Moeda valor);
    // "Z|" + texto (its first 255 characters) when not empty, then the file put in place.
    bool notaFim(const QString& texto);
    // Drops the note file begun and not ended.
    void descartarNota();

    int quantidade() const { return quantidade_; }

private:
    enum class Estado { Parado, Participantes, Produtos, NotaIniciada, NotaCorpo, NotaRodape };
    Estado estado_ = Estado::Parado;
    QString arquivo_;
    int quantidade_ = 0;
    QByteArray registros_;  // the registration lines, in the order added
    std::unique_ptr<QSaveFile> nota_;

    void linha(QStringView identificador, const QStringList& campos, bool fecha = false);
    bool gravarNota();
    bool gravarCadastro(const QString& cabecalho);
};

// A CNPJ's letters cannot go into the emitter's numeric fields: the refusal
// names the field, e.g. "CNPJ da empresa".
std::optional<QString> recusaCnpjComLetras(const QString& cnpj, const QString& campo);

inline constexpr const char* kSemMunicipioEmpresa = "Código do Município Não Informado para a Empresa, Verifique!!!";

// What the note file takes from the invoice, its store, client and carrier.
struct NotaTxt {
    QString codigo;
    CabecalhoNotaTxt cabecalho;
    TotaisNotaTxt totais;
    bool aPrazo = false;  // FAT_TIPO 0: billing and duplicates
    QString texto;        // INF1 to INF5 joined by blanks, 255 at most
};

// The invoice `codigo` read for its file. Refused with core::Erro before any
// file exists: a store without its municipality code (kSemMunicipioEmpresa),
// a CNPJ with letters (the emitter's fields are numeric), an unknown invoice.
NotaTxt lerNotaTxt(db::Conexao& conexao, const QString& codigo);

// The list's "Nfe - Exportar Nota Fiscal" after its question and its file
// name: the records in the writer's calling order, the items (those whose
// product is registered, by item number) and the duplicates (by number) read
// as they are written. Each failed step raises core::Erro with its message
// ("Falha ao ...") and leaves no file.
void exportarNotaFiscalTxt(db::Conexao& conexao, const NotaTxt& nota, const QString& arquivo);
void exportarNotaFiscalTxt(db::Conexao& conexao, const QString& codigo, const QString& arquivo);

// The carrier file: the carrier `codigo`, or (none) every carrier with a
// document in code order. False when the end found no export open.
bool exportarTransportadoresTxt(db::Conexao& conexao, const QString& arquivo,
                                const std::optional<QString>& codigo = std::nullopt);

// The product file: the product `codigo`, or (none) every active product with
// a CST in code order.
bool exportarProdutosTxt(db::Conexao& conexao, const QString& arquivo,
                         const std::optional<QString>& codigo = std::nullopt);

}  // namespace fiscal

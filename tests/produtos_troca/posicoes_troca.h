// The exchange files' field positions as a reader outside the program sees
// them, kept apart from the writers so that a test reads every field back by
// its own table; and small fixtures of every exchanged table.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <stdexcept>
#include <vector>

#include "db/conexao.h"

namespace teste_troca {

// One column of a fixed-width line. lerCampos cuts by the absolute positions, while montarLinha
// uses only the width and relies on list order, so both agree only when the fields are listed in
// order with no gap or overlap.
struct PosicaoCampo {
    // Column name as the database spells it, and the key both in the map lerCampos returns and in
    // the one montarLinha takes. It has to be unique within a file, since a second insert under
    // the same name would replace the first value.
    const char* coluna;
    // Both ends count, so the width is ate - de + 1: CODBARRA at 7 to 19 is 13 bytes wide.
    // Subtract 1 from de to get a QByteArray offset.
    int de, ate;  // 1-based, inclusive
    // 'E' puts the fill on the left of the value and any other letter puts it on the right. In a
    // six-byte field, "1" with 'E' and '0' becomes "000001", while "42" with 'D' and a space
    // becomes "42" and four spaces. In a one-byte field such as USA_GRADE the alignment has no
    // effect, and the fill shows only when the value is empty.
    char alinhamento, preenchimento;
};

// The layout of one exchange file, found by its name through posicoes and then handed to lerCampos
// or montarLinha.
struct PosicoesArquivo {
    const char* nome;
    // Length of a line in bytes without its CR LF. It equals the ate of the last field, and so
    // also the size of what montarLinha returns.
    int comprimento;
    // In line order: the first field starts at 1 and each later one starts just after the ate
    // before it. Widening a field therefore means shifting de and ate of every field after it, and
    // comprimento too.
    std::vector<PosicaoCampo> campos;
};

// The table is built on the first call and lives until the program ends, so references taken from
// it, including those posicoes returns, stay valid for a whole test.
inline const std::vector<PosicoesArquivo>& todasPosicoes() {
    // The fill decides how an empty value looks, and it varies between similar columns. In
    // cp_serial.txt an empty DATAVENDA is ten spaces while an empty DATACOMPRA is ten zeros; in
    // cp_marca.txt the telephones are pushed to the right with spaces, not zeros. Check each
    // column by itself when editing, and do not copy entries over from the writers, or a wrong
    // position there would be repeated here and go unnoticed.
    static const std::vector<PosicoesArquivo> p = {
    {"cp_produto.txt", 601, {
        {"CODIGO", 1, 6, 'E', '0'},
        {"CODBARRA", 7, 19, 'D', ' '},
        {"PRODUTO", 20, 79, 'D', ' '},
        {"UNIDADE", 80, 81, 'D', ' '},
        {"DATA_CADASTRO", 82, 91, 'E', '0'},
        {"CODGRUPO", 92, 97, 'E', '0'},
        {"CODSUBGRUPO", 98, 103, 'E', '0'},
        {"CODFORNECEDOR", 104, 109, 'E', '0'},
        {"CODMARCA", 110, 115, 'E', '0'},
        {"DATA_ULTIMACOMPRA", 116, 125, 'E', '0'},
        {"NOTAFISCAL", 126, 131, 'D', ' '},
        {"PRECOCUSTO", 132, 149, 'E', '0'},
        {"PRECOVENDA", 150, 167, 'E', '0'},
        {"DATA_ULTIMAVENDA", 168, 177, 'E', '0'},
        {"ESTOQUE", 178, 195, 'E', '0'},
        {"ESTOQUEMINIMO", 196, 213, 'E', '0'},
        {"CODALIQUOTA", 214, 216, 'D', ' '},
        {"LOCALICAZAO", 217, 266, 'D', ' '},
        {"PESO", 267, 284, 'E', '0'},
        {"VALIDADE", 285, 304, 'D', ' '},
        {"COMISSAO", 305, 322, 'E', '0'},
        {"USA_BALANCA", 323, 323, 'D', '0'},
        {"USA_SERIAL", 324, 324, 'D', '0'},
        {"USA_GRADE", 325, 325, 'D', '0'},
        {"CODRECEITA", 326, 331, 'E', '0'},
        {"DATA_ULTIMACOMPRA_ANTERIOR", 332, 341, 'E', '0'},
        {"NOTAFISCAL_ANTERIOR", 342, 347, 'D', ' '},
        {"PRECOCUSTO_ANTERIOR", 348, 365, 'E', '0'},
        {"PRECOVENDA_ANTERIOR", 366, 383, 'E', '0'},
        {"CUSTOMEDIO", 384, 401, 'E', '0'},
        {"AUTO_APLICACAO", 402, 461, 'D', ' '},
        {"AUTO_COMPLEMENTO", 462, 521, 'D', ' '},
        {"DATA_REMARCACAO_CUSTO", 522, 531, 'E', '0'},
        {"DATA_REMARCACAO_VENDA", 532, 541, 'E', '0'},
        {"SITUACAO", 542, 542, 'E', '0'},
        {"ALIQUOTA", 543, 560, 'E', '0'},
        {"CST", 561, 563, 'E', '0'},
        {"PRECO_PROMOCAO", 564, 581, 'E', '0'},
        {"DATA_PROMOCAO", 582, 591, 'E', '0'},
        {"FIM_PROMOCAO", 592, 601, 'E', '0'},
    }},
    {"cp_cliente.txt", 950, {
        {"CODIGO", 1, 6, 'E', '0'},
        {"NOME", 7, 86, 'D', ' '},
        {"APELIDO", 87, 136, 'D', ' '},
        {"ENDERECO", 137, 216, 'D', ' '},
        {"BAIRRO", 217, 246, 'D', ' '},
        {"CIDADE", 247, 286, 'D', ' '},
        {"UF", 287, 288, 'D', ' '},
        {"CEP", 289, 298, 'D', ' '},
        {"COMPLEMENTO", 299, 338, 'D', ' '},
        {"MORADIA", 339, 348, 'D', ' '},
        {"TIPO", 349, 366, 'E', '0'},
        {"SITUACAO", 367, 384, 'E', '0'},
        {"TELEFONE1", 385, 404, 'D', ' '},
        {"TELEFONE2", 405, 424, 'D', ' '},
        {"TELEFONE3", 425, 444, 'D', ' '},
        {"CELULAR", 445, 464, 'D', ' '},
        {"EMAIL", 465, 514, 'D', ' '},
        {"RG", 515, 539, 'D', ' '},
        {"CPF", 540, 557, 'D', ' '},
        {"FILIACAO", 558, 607, 'D', ' '},
        {"ESTADOCIVIL", 608, 622, 'D', ' '},
        {"CONJUGE", 623, 682, 'D', ' '},
        {"PROFISSAO", 683, 712, 'D', ' '},
        {"EMPRESA", 713, 752, 'D', ' '},
        {"RENDA", 753, 770, 'E', '0'},
        {"LIMITE", 771, 788, 'E', '0'},
        {"REF1", 789, 838, 'D', ' '},
        {"REF2", 839, 888, 'D', ' '},
        {"CODVENDEDOR", 889, 894, 'E', '0'},
        {"DATA_CADASTRO", 895, 904, 'E', '0'},
        {"DATA_ULTIMACOMPRA", 905, 914, 'E', '0'},
        {"NASCIMENTO", 915, 924, 'E', '0'},
        {"CODREGIAO", 925, 930, 'E', '0'},
        {"CODCONVENIO", 931, 940, 'D', ' '},
        {"COD_MUNICIPIO_IBGE", 941, 950, 'D', ' '},
    }},
    {"cp_mensagem.txt", 486, {
        {"CODIGO", 1, 6, 'E', '0'},
        {"OBS1", 7, 86, 'D', ' '},
        {"OBS2", 87, 166, 'D', ' '},
        {"OBS3", 167, 246, 'D', ' '},
        {"OBS4", 247, 326, 'D', ' '},
        {"OBS5", 327, 406, 'D', ' '},
        {"OBS6", 407, 486, 'D', ' '},
    }},
    {"cp_serial.txt", 240, {
        {"CODIGO", 1, 6, 'E', '0'},
        {"CODPRODUTO", 7, 12, 'E', '0'},
        {"SERIAL", 13, 42, 'D', ' '},
        {"ESTOQUE", 43, 60, 'E', '0'},
        {"CODCLIENTE", 61, 66, 'E', '0'},
        {"PRECOCUSTO", 67, 84, 'E', '0'},
        {"PRECOVENDA", 85, 102, 'E', '0'},
        {"DATAVENDA", 103, 112, 'D', ' '},
        {"SITUACAO", 113, 113, 'E', '0'},
        {"CLIENTE", 114, 193, 'D', ' '},
        {"CODNOTA", 194, 199, 'E', '0'},
        {"CODITEM", 200, 205, 'E', '0'},
        {"DATACOMPRA", 206, 215, 'E', '0'},
        {"NUMERONOTA", 216, 221, 'E', '0'},
        {"CODFORNECEDOR", 222, 227, 'E', '0'},
        {"CODVENDA_ITEM", 228, 233, 'E', '0'},
        {"FILTRO", 234, 234, 'E', '0'},
        {"CODVENDA", 235, 240, 'E', '0'},
    }},
    {"cp_prodgrade.txt", 64, {
        {"CODIGO", 1, 6, 'E', '0'},
        {"CODPRODUTO", 7, 12, 'E', '0'},
        {"NUMERACAO", 13, 18, 'D', ' '},
        {"CODBARRA", 19, 31, 'D', ' '},
        {"ESTOQUE", 32, 49, 'E', '0'},
        {"COR", 50, 64, 'D', ' '},
    }},
    {"cp_grupo.txt", 37, {
        {"CODIGO", 1, 6, 'E', '0'},
        {"GRUPO", 7, 36, 'D', ' '},
        {"ALTERA_PRECO_ABCFARMA", 37, 37, 'D', ' '},
    }},
    {"cp_subgrupo.txt", 43, {
        {"CODIGO", 1, 6, 'E', '0'},
        {"CODGRUPO", 7, 12, 'E', '0'},
        {"SUBGRUPO", 13, 42, 'D', ' '},
        {"ALTERA_PRECO_ABCFARMA", 43, 43, 'D', ' '},
    }},
    {"cp_gradesgrupo.txt", 47, {
        {"CODIGO", 1, 6, 'E', '0'},
        {"CODSUBGRUPO", 7, 12, 'E', '0'},
        {"NUMERACAO", 13, 42, 'D', ' '},
        {"ORDEM", 43, 47, 'E', '0'},
    }},
    {"cp_codbarra.txt", 25, {
        {"CODIGO", 1, 6, 'E', '0'},
        {"CODPRODUTO", 7, 12, 'E', '0'},
        {"CODBARRA", 13, 25, 'D', ' '},
    }},
    {"cp_marca.txt", 542, {
        {"CODIGO", 1, 6, 'E', '0'},
        {"NOME", 7, 86, 'D', ' '},
        {"ENDERECO", 87, 166, 'D', ' '},
        {"BAIRRO", 167, 196, 'D', ' '},
        {"CIDADE", 197, 236, 'D', ' '},
        {"UF", 237, 238, 'D', ' '},
        {"CEP", 239, 248, 'D', ' '},
        {"TELEFONE1", 249, 268, 'E', ' '},
        {"TELEFONE2", 269, 288, 'E', ' '},
        {"CELULAR1", 289, 308, 'E', ' '},
        {"CELULAR2", 309, 328, 'E', ' '},
        {"EMAIL", 329, 408, 'D', ' '},
        {"HOMEPAGE", 409, 488, 'D', ' '},
        {"CNPJ", 489, 512, 'D', ' '},
        {"IE", 513, 532, 'D', ' '},
        {"DATA", 533, 542, 'E', '0'},
    }},
    {"cp_fornecedor.txt", 1089, {
        {"CODIGO", 1, 6, 'E', '0'},
        {"NOME", 7, 86, 'D', ' '},
        {"FANTASIA", 87, 136, 'D', ' '},
        {"ENDERECO", 137, 216, 'D', ' '},
        {"BAIRRO", 217, 246, 'D', ' '},
        {"CIDADE", 247, 286, 'D', ' '},
        {"UF", 287, 288, 'D', ' '},
        {"CEP", 289, 298, 'D', ' '},
        {"TELEFONE1", 299, 318, 'E', ' '},
        {"TELEFONE2", 319, 338, 'E', ' '},
        {"CONTATO1", 339, 378, 'E', ' '},
        {"CONTATO2", 379, 418, 'E', ' '},
        {"FAX", 419, 438, 'E', ' '},
        {"CELULAR1", 439, 458, 'E', ' '},
        {"CELULAR2", 459, 478, 'E', ' '},
        {"EMAIL", 479, 558, 'D', ' '},
        {"HOMEPAGE", 559, 638, 'D', ' '},
        {"CNPJ", 639, 662, 'D', ' '},
        {"IE", 663, 682, 'D', ' '},
        {"BANCO", 683, 712, 'D', ' '},
        {"AGENCIA", 713, 727, 'D', ' '},
        {"CONTA", 728, 747, 'D', ' '},
        {"OBS1", 748, 827, 'D', ' '},
        {"OBS2", 828, 907, 'D', ' '},
        {"OBS3", 908, 987, 'D', ' '},
        {"DATA", 988, 997, 'E', '0'},
        {"TIPO", 998, 998, 'D', '0'},
        {"IM", 999, 1023, 'D', ' '},
        {"CNAE", 1024, 1033, 'D', ' '},
        {"COD_MUNICIPIO_IBGE", 1034, 1043, 'D', ' '},
        {"IBGE", 1044, 1048, 'D', ' '},
        {"ASSISTENCIA_TECNICA", 1049, 1049, 'D', '0'},
        {"COMPLEMENTO", 1050, 1089, 'D', ' '},
    }},
    };
    return p;
}

// Looks a layout up by exact file name, case included and without a directory. The argument must
// be a real string, because it also becomes the text of the exception.
inline const PosicoesArquivo& posicoes(const char* arquivo) {
    // qstrcmp compares the characters; == on two const char* would compare addresses and could
    // miss an equal name.
    for (const PosicoesArquivo& p : todasPosicoes())
        if (qstrcmp(p.nome, arquivo) == 0)
            return p;
    // An unknown name is a mistake in the test itself, so it stops here with the name as message
    // instead of going on with an empty layout that would check nothing.
    throw std::logic_error(arquivo);
}

// The fields of a line by position, untrimmed.
inline QMap<QString, QByteArray> lerCampos(const PosicoesArquivo& p, const QByteArray& linha) {
    // QMap sorts by key, so walking the result gives the columns alphabetically, not in line
    // order.
    QMap<QString, QByteArray> r;
    // CODPRODUTO at 7 to 12 becomes mid(6, 6). On a line that is too short, mid returns what is
    // left, or nothing, without an error, so compare the line's size with comprimento before
    // trusting the last fields. The padding stays in the value, which lets a test check fill and
    // alignment as well.
    for (const PosicaoCampo& c : p.campos)
        r.insert(QString::fromLatin1(c.coluna), linha.mid(c.de - 1, c.ate - c.de + 1));
    return r;
}

// The lines of a file; each must end with CR LF (an empty list for an empty file).
inline std::vector<QByteArray> linhasArquivo(const QString& caminho, bool* terminadas = nullptr) {
    QFile f(caminho);
    std::vector<QByteArray> r;
    // A file that cannot be opened gives the same empty list as an empty file, and terminadas is
    // left untouched, so the caller should set it beforehand.
    if (!f.open(QIODevice::ReadOnly))
        return r;
    // The file is opened without QIODevice::Text, which would turn CR LF into LF on reading and
    // make the check below fail on a well-formed file.
    const QByteArray tudo = f.readAll();
    // Looks only at the last two bytes of the file, not at the ending of each line. An empty file
    // counts as terminated.
    if (terminadas)
        *terminadas = tudo.isEmpty() || tudo.endsWith("\r\n");
    // Splitting "A\r\nB\r\n" gives "A\r", "B\r" and an empty last piece, which is dropped; the CR
    // is then cut from the others. A line holding just CR LF is kept as an empty entry, since its
    // piece still has the CR, but a lone LF adds nothing.
    for (const QByteArray& l : tudo.split('\n'))
        if (!l.isEmpty())
            r.push_back(l.endsWith('\r') ? l.chopped(1) : l);
    return r;
}

// A line built field by field: each given text fitted by its field's
// alignment and fill, the others all fill.
inline QByteArray montarLinha(const PosicoesArquivo& p, const QMap<QString, QByteArray>& valores) {
    // The line is returned without CR LF; whoever writes it to a file adds that.
    QByteArray r;
    for (const PosicaoCampo& c : p.campos) {
        const int largura = c.ate - c.de + 1;
        // A column missing from valores yields an empty value and so a field of pure fill; a
        // misspelt key is ignored in the same silent way. Longer values lose their right end
        // whatever the alignment: "1234567" in six bytes becomes "123456". Widths count bytes, so
        // text must already be in the file's encoding.
        QByteArray v = valores.value(QString::fromLatin1(c.coluna)).left(largura);
        // The left() above keeps this count from going negative; a value that fills its field gets
        // an empty fill.
        const QByteArray fill(largura - v.size(), c.preenchimento);
        r += c.alinhamento == 'E' ? fill + v : v + fill;
    }
    return r;
}

// One row, or two, of every exchanged table, with values the files carry
// whole (the import writes them back as they were).
inline void preencherTabelas(db::Conexao& c) {
    // Each statement ends at its comma, and neighbouring literals are joined, so a lost comma
    // would merge two inserts into one. The first product carries the harder values: accents,
    // stock of -3, a null date and a commission of 0.00001, which general number formatting prints
    // as 1e-05. OBS5, set for the first customer only, belongs to the layout of cp_mensagem.txt,
    // not cp_cliente.txt.
    const char* const linhas[] = {
        "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, DATA_CADASTRO, CODGRUPO, CODSUBGRUPO, "
        "CODFORNECEDOR, CODMARCA, DATA_ULTIMACOMPRA, NOTAFISCAL, PRECOCUSTO, PRECOVENDA, DATA_ULTIMAVENDA, ESTOQUE, "
        "ESTOQUEMINIMO, CODALIQUOTA, LOCALICAZAO, PESO, VALIDADE, COMISSAO, USA_BALANCA, USA_SERIAL, USA_GRADE, "
        "CODRECEITA, DATA_ULTIMACOMPRA_ANTERIOR, NOTAFISCAL_ANTERIOR, PRECOCUSTO_ANTERIOR, PRECOVENDA_ANTERIOR, "
        "CUSTOMEDIO, AUTO_APLICACAO, AUTO_COMPLEMENTO, DATA_REMARCACAO_CUSTO, DATA_REMARCACAO_VENDA, SITUACAO, "
        "ALIQUOTA, CST, PRECO_PROMOCAO, DATA_PROMOCAO, FIM_PROMOCAO) values ('000001', '7891234567895', "
        "'AÇUCAR CRISTAL feijão', 'KG', '2024-01-15', '000001', '000001', '000001', '000001', '2024-02-01', '123456', "
        "3.25, 12.5, '2024-03-01', -3, 10, 'T01', 'PRATELEIRA 2', 0.25, '30 DIAS', 0.00001, 1, 0, 1, "
        "'000002', null, '000099', 3, 11.9, 3.1, 'GOL 1.0', 'DIANTEIRO', '2024-01-20', '2024-01-21', 0, 18, '060', "
        "10.5, '2024-04-01', '2024-04-30')",
        // numbers the file fills with zeros are set: an empty one comes back as 0
        "insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO, CODGRUPO, CODSUBGRUPO, CODFORNECEDOR, "
        "CODMARCA, CODRECEITA, CST, USA_BALANCA, USA_SERIAL, USA_GRADE, PRECOCUSTO, PESO, COMISSAO, "
        "PRECOCUSTO_ANTERIOR, PRECOVENDA_ANTERIOR, CUSTOMEDIO, ALIQUOTA) values ('000002', 'CAFÉ 500G', 'UN', 2, "
        "1, '000001', '000001', '000001', '000001', '000000', '000', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
        "insert into c000007 (CODIGO, NOME, APELIDO, ENDERECO, BAIRRO, CIDADE, UF, CEP, COMPLEMENTO, MORADIA, TIPO, "
        "SITUACAO, TELEFONE1, TELEFONE2, TELEFONE3, CELULAR, EMAIL, RG, CPF, FILIACAO, ESTADOCIVIL, CONJUGE, "
        "PROFISSAO, EMPRESA, RENDA, LIMITE, REF1, REF2, CODVENDEDOR, DATA_CADASTRO, DATA_ULTIMACOMPRA, NASCIMENTO, "
        "CODREGIAO, CODCONVENIO, COD_MUNICIPIO_IBGE, OBS5) values ('000001', 'JOSÉ DA SILVA', 'ZÉ', 'RUA A, 10', "
        "'CENTRO', 'CAMPINAS', 'SP', '13010-000', 'CASA 2', 1, 2, 0, '1932000000', '1932000001', '1932000002', "
        "'19990000000', 'ze@exemplo.com', '123456789', '123.456.789-09', 'MARIA DA SILVA', 'CASADO', 'ANA', "
        "'PEDREIRO', 'OBRAS SA', 2500.5, 1000, 'REF UM', 'REF DOIS', '000003', '2020-05-10', '2024-03-02', "
        "'15/03/1980', '000004', '000005', '3509502', 'PAGA EM DIA')",
        "insert into c000007 (CODIGO, NOME, APELIDO, ENDERECO, BAIRRO, CIDADE, UF, CEP, COMPLEMENTO, MORADIA, TIPO, "
        "SITUACAO, TELEFONE1, TELEFONE2, TELEFONE3, CELULAR, EMAIL, RG, CPF, FILIACAO, ESTADOCIVIL, CONJUGE, "
        "PROFISSAO, EMPRESA, RENDA, LIMITE, REF1, REF2, CODVENDEDOR, DATA_CADASTRO, DATA_ULTIMACOMPRA, NASCIMENTO, "
        "CODREGIAO, CODCONVENIO, COD_MUNICIPIO_IBGE) values ('000002', 'ANA SOUZA', 'ANA', 'RUA B', 'VILA', "
        "'SUMARÉ', 'SP', '13170-000', 'FUNDOS', 0, 1, 1, '1', '2', '3', '4', 'ana@exemplo.com', '9', '1', 'F', "
        "'SOLTEIRA', 'X', 'Y', 'Z', 0, 0, 'R1', 'R2', '000001', '2021-01-01', '2021-01-02', '01/01/1990', '000001', "
        "'000001', '3552403')",
        "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, ESTOQUE, CODCLIENTE, PRECOCUSTO, PRECOVENDA, DATAVENDA, "
        "SITUACAO, CLIENTE, CODNOTA, CODITEM, DATACOMPRA, NUMERONOTA, CODFORNECEDOR, CODVENDA_ITEM, FILTRO, CODVENDA) "
        "values ('000001', '000001', 'SN-0001', 1, '000001', 100, 150.75, null, 1, 'JOSÉ', '000010', '000011', "
        "'2024-02-01', '000123', '000001', '000012', 0, '000013')",
        "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE, COR) values ('000001', '000001', "
        "'42', '7890000000042', 5, 'AZUL')",
        "insert into c000017 (CODIGO, GRUPO, ALTERA_PRECO_ABCFARMA) values ('000001', 'BEBIDAS', 'S')",
        "insert into c000018 (CODIGO, CODGRUPO, SUBGRUPO, ALTERA_PRECO_ABCFARMA) values ('000001', '000001', "
        "'REFRIGERANTES', 'N')",
        "insert into c000020 (CODIGO, CODSUBGRUPO, NUMERACAO, ORDEM) values ('000001', '000001', 'P', 1)",
        "insert into c000020 (CODIGO, CODSUBGRUPO, NUMERACAO, ORDEM) values ('000002', '000001', 'GG', 12)",
        "insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values ('000001', '000001', '7890000000001')",
        "insert into c000019 (CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE1, TELEFONE2, CELULAR1, "
        "CELULAR2, EMAIL, HOMEPAGE, CNPJ, IE, DATA) values ('000001', 'NESTLÉ', 'AV C', 'INDUSTRIAL', 'ARARAS', "
        "'SP', '13600-000', '1935000000', '1935000001', '19980000000', '19980000001', 'sac@nestle.com', "
        "'www.nestle.com', '60.409.075/0001-52', '181000000111', '2019-06-01')",
        "insert into c000009 (CODIGO, NOME, FANTASIA, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE1, TELEFONE2, "
        "CONTATO1, CONTATO2, FAX, CELULAR1, CELULAR2, EMAIL, HOMEPAGE, CNPJ, IE, BANCO, AGENCIA, CONTA, OBS1, OBS2, "
        "OBS3, DATA, TIPO, IM, CNAE, COD_MUNICIPIO_IBGE, IBGE, ASSISTENCIA_TECNICA, COMPLEMENTO) values ('000001', "
        "'DISTRIBUIDORA PAÇOCA LTDA', 'PAÇOCA', 'ROD D KM 5', 'RURAL', 'LIMEIRA', 'SP', '13480-000', '1934000000', "
        "'1934000001', 'CARLOS', 'BETO', '1934000002', '19970000000', '19970000001', 'vendas@acai.com', "
        "'www.acai.com', '11.222.333/0001-81', '417000000112', 'BANCO X', '1234', '56789-0', 'OBS UM', 'OBS DOIS', "
        "'OBS TRES', '2018-07-01', 1, 'IM1', '4639701', '3526902', '35269', 1, 'GALPAO 3')",
    };
    // Rows go in by list order, so the products precede the groups, brand and supplier whose codes
    // they hold. fromUtf8 matches the accented literals, which need this header saved as UTF-8;
    // read as Latin-1, the Ç of "AÇUCAR" would become two characters. No transaction is opened
    // here, so that is up to the caller.
    for (const char* l : linhas)
        db::Consulta(c, QString::fromUtf8(l)).executar();
}

}  // namespace teste_troca

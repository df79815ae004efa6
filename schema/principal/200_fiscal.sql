-- The Simples Nacional codes (CSOSN) and their official descriptions: no
-- screen writes them and every invoice item needs one. A database made before
-- they were seeded gets this file at start while its CSOSN table is empty
-- (core::GarantirCsosn), so keep it to these inserts.
INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('101', 'Tributada pelo Simples Nacional com permissão de crédito');
INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('102', 'Tributada pelo Simples Nacional sem permissão de crédito');
INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('103', 'Isenção do ICMS no Simples Nacional para faixa de receita bruta');
INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('201', 'Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por substituição tributária');
INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('202', 'Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por substituição tributária');
INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('203', 'Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por substituição tributária');
INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('300', 'Imune');
INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('400', 'Não tributada pelo Simples Nacional');
INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('500', 'ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação');
INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('900', 'Outros');

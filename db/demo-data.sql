-- Sample data for the demo: one room whose server address is the demo terminal's, reader
-- types, readers, computers and the parameter rows. Passwords are stored as digests
-- (the version mark below turns digests on): every reader's password is 123456, the
-- operator "system" has the password 8888.

insert into lib_arvik (ar_roomid, ar_name, ar_serverip) values (1, '第一电子阅览室', '127.0.0.1');
insert into lib_arvik (ar_roomid, ar_name, ar_serverip) values (2, '第二电子阅览室', '10.0.0.2');

insert into lib_duzhe values ('01', '教师', '00:00', '23:59', 1, 1, 1, 1, 1, 1, 1, -1);
insert into lib_duzhe values ('02', '学生', '08:00', '21:30', 1, 1, 1, 1, 1, 1, 0, 120);
insert into lib_duzhe values ('03', '校外读者', '09:00', '17:00', 0, 0, 0, 0, 0, 1, 1, 60);

insert into lib_people (pe_id, pe_passwd, pe_mark, pe_sign, pe_leftamt, pe_roomid, pe_termno, pe_dzlx, pe_yktno,
  pe_shenfenzheng, pe_name, pe_sex, pe_deptment, pe_telno, pe_address, pe_email, pe_cost, pe_bdate, pe_edate, pe_remark)
values
  ('T0001', 'kaRCtCmwcS39', '正常', '0', 0, 0, '', '01', '100000001', '110101197001011234', '王老师', '男', '计算机学院',
   '010-12345678', '教工宿舍1栋', 'wang@example.edu', 0.05, '2020-09-01', '2030-07-01', ''),
  ('S0001', 'kaRCtCmwcS39', '正常', '0', -12.5, 0, '', '02', '100000002', '110101200201021234', '李同学', '女', '文学院',
   '13800000002', '学生公寓3栋', 'li@example.edu', 0.02, '2022-09-01', '2026-07-01', ''),
  ('S0002', 'kaRCtCmwcS39', '挂失', '0', 0, 0, '', '02', '100000003', '110101200203031234', '张同学', '男', '理学院',
   '13800000003', '学生公寓5栋', '', 0.02, '2022-09-01', '2026-07-01', ''),
  ('S0003', 'kaRCtCmwcS39', '正常', '0', 8.3, 0, '', '02', '100000004', '110101200204041234', '赵同学', '男', '法学院',
   '13800000004', '学生公寓2栋', '', 0.02, '2022-09-01', '2026-07-01', ''),
  ('S0004', 'kaRCtCmwcS39', '正常', '2', 0, 1, '05', '02', '100000005', '110101200205051234', '钱同学', '女', '外语学院',
   '13800000005', '学生公寓7栋', '', 0.02, '2023-09-01', '2027-07-01', ''),
  ('V0001', 'kaRCtCmwcS39', '正常', '0', 0, 0, '', '03', '100000006', '110101198006061234', '孙先生', '男', '',
   '13900000006', '市区', '', 0.10, '2024-01-01', '2027-01-01', '');

insert into lib_heimingdan (hm_cardbar) values ('S0003');

insert into lib_computer (cp_code, cp_roomid, cp_status, cp_ip) values ('01', 1, '1', '127.0.0.1');
insert into lib_computer (cp_code, cp_roomid, cp_status, cp_ip) values ('02', 1, '1', '127.0.0.1');
insert into lib_computer (cp_code, cp_roomid, cp_status, cp_ip) values ('03', 1, '1', '');
insert into lib_computer (cp_code, cp_roomid, cp_status, cp_ip) values ('04', 1, '0', '127.0.0.1');
insert into lib_computer (cp_code, cp_roomid, cp_status, cp_ip) values ('05', 1, '2', '127.0.0.1');
insert into lib_computer (cp_code, cp_roomid, cp_status, cp_ip) values ('01', 2, '1', '10.0.0.21');

insert into lib_canshub (cs_finecont_e, cs_heimingdan, cs_maxcardbarlen, cs_cardcut_right, cs_card_ykt_all)
values ('0', 3, 20, 0, 9);
insert into lib_canshub_e (cs_broadcastport) values (15809);
insert into lib_yikatong (yk_len, yk_lenb, yk_lene, yk_cardsign, yk_yktnosign) values (9, 0, 0, 1, 0);
insert into ver_manage (vm_mess) values ('ZZ80240619.BEFORE_EN_PASS');
insert into lib_user_e (us_code, us_pass) values ('system', '59wGEO');
insert into lib_prtpingtiao (pt_id, pt_name, pt_type, pt_bdate, pt_edate, pt_roomid, pt_termno, pt_times, pt_amount)
values ('', '', '签到', null, null, 1, '', 0, 0);
insert into lib_xuzhi (xz_text) values ('一、读者上机前须先在自助签到端登记签到。
二、计费时间从在计算机上登录时开始，至签退时为止。
三、请爱护机器设备，不得安装或删除任何软件。
四、使用完毕后请记住签退。');
